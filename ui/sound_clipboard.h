#pragma once

#include "base/result.h"
#include "model/sound_line.h"

#include <QString>

#include <string>

class QMimeData;

namespace tonbrix {

// Our own type for a sound on the clipboard: its sound-file line, as a .tnf file holds it.
inline const QString sound_mime_type = QStringLiteral("application/x-tonbrix-sound");

// The sound line as text, without its line end, so that it pastes into a chat or a report as
// one line; and under our type as the file holds it.
QMimeData* sound_mime_data(const std::string& line);
void copy_sound_line(const std::string& line);

// The sound of a text copied from anywhere: one sound line of ten numbers, with blanks or a
// line end (LF or CR LF) around it, as a .tnf file holds it. Anything else is refused, saying
// why.
Result<SoundLine> sound_of_text(const QString& text);

// The sound on the clipboard: under our type if it is there, else its text.
Result<SoundLine> pasted_sound();

} // namespace tonbrix
