#!/usr/bin/env python3
"""Each program's manual page names every option its --help prints, and --help every option
its page names (the synopsis and the OPTIONS section). An option of another program, as in
"packmk --from", belongs to that program and is left out on both sides.

    man_options_test.py MAN_FOLDER PROGRAM...
"""
import re
import subprocess
import sys
from pathlib import Path

PROGRAMS = ("tonbrix", "tonegen", "packls", "packmk")
# An option: one or two dashes and a letter, not inside a word ("16-bit", "by-path"); with
# the name of another program before it, it is that program's.
OPTION = re.compile(r"(?:\b(" + "|".join(PROGRAMS) + r") )?(?<![\w/.-])(--?[A-Za-z][\w-]*)")


def options_in(text, program):
    return {option for owner, option in OPTION.findall(text) if owner in ("", program)}


def roff_to_text(line):
    """The words of a roff line as they print: no macro, font escape or quote."""
    line = re.sub(r"^\.(B|I|BI|BR|IB|IR|RB|RI)\s+", "", line)
    line = re.sub(r"\\f[BIRP]|\\f\(..|\\&", "", line)
    return line.replace("\\-", "-").replace('"', "")


def page_sections(page):
    """The rendered text of each section of a manual page, by its name."""
    sections, name = {}, None
    for line in page.read_text(encoding="utf-8").splitlines():
        if line.startswith(".SH"):
            name = line[3:].strip().strip('"')
            sections[name] = ""
        elif name and not line.startswith((".TP", ".PP", ".IP", ".RS", ".RE", '.\\"')):
            sections[name] += roff_to_text(line) + "\n"
    return sections


def main():
    man_folder = Path(sys.argv[1])
    failures = []
    for path in sys.argv[2:]:
        program = Path(path).name
        helped = subprocess.run([path, "--help"], capture_output=True, text=True, check=True,
                                env={"PATH": "/usr/bin:/bin"}).stdout
        sections = page_sections(man_folder / f"{program}.1")
        if "OPTIONS" not in sections:
            failures.append(f"{program}.1 has no OPTIONS section")
            continue
        in_help = options_in(helped, program)
        in_page = options_in(sections.get("SYNOPSIS", "") + sections["OPTIONS"], program)
        if not in_help:
            failures.append(f"{program} --help names no option")
        for option in sorted(in_help - in_page):
            failures.append(f"{program} --help prints {option}, which {program}.1 lacks")
        for option in sorted(in_page - in_help):
            failures.append(f"{program}.1 names {option}, which {program} --help lacks")
    for failure in failures:
        print("FAILED:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
