// tonegen --picture draws what the picture module draws.
#include "picture/sound_picture.h"
#include "qtpath/qt_path.h"
#include "testing/built_file.h"
#include "testing/files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>

using namespace tonbrix;
using tonbrix::testing::read_whole_file;
using tonbrix::testing::write_whole_file;

namespace {

namespace fs = std::filesystem;

// The fixture's sound file and the expected picture both come from this text, so the two sides of
// a comparison cannot drift apart.
const char* const stagger_line = "3 30 10 2 1 2 2 2 500 3\r\n";

// Runs the picture module in-process, so a change in drawing moves the expectation with it. The
// line must parse, since the result is dereferenced unchecked.
std::string expected_svg() {
    return picture::svg_of(picture::layout_of(picture::bars_of(*parse_sound_line(stagger_line))));
}

struct Ended {
    // -1 marks a run that crashed, which matches neither the 0 nor the 1 the tests expect.
    int exit_code = -1;
    std::string out;
    std::string err;
};

class TonegenPicture : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(temporary.isValid());
        write_whole_file(folder / "sound.tnf", stagger_line);
    }

    Ended tonegen(const QStringList& arguments) const {
        QProcess process;
        // Relative names in the arguments resolve inside the temporary folder, and messages can be
        // compared without its path.
        process.setWorkingDirectory(temporary.path());
        process.start(qt_path(tonbrix::testing::built_file_path("tonegen")), arguments);
        EXPECT_TRUE(process.waitForFinished(10000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }

    // QDir sorts by name unless told otherwise, so expected lists must be alphabetical.
    QStringList entries() const {
        return QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QTemporaryDir temporary;
    // Must stay declared after temporary: members are initialised in declaration order and this
    // one reads its path.
    fs::path folder = std_path(temporary.path());
};

} // namespace

TEST_F(TonegenPicture, WritesThePictureInPlaceOfAnEarlierFile) {
    // Any of this text surviving the run would break the exact comparison below.
    write_whole_file(folder / "sound.svg", "an earlier picture");
    const Ended run = tonegen({"--picture", "sound.svg", "sound.tnf"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_whole_file(folder / "sound.svg"), expected_svg());
    EXPECT_EQ(entries(), QStringList({"sound.svg", "sound.tnf"})) << "no temporary file stays";

    const Ended piped = tonegen({"--picture", "-", "sound.tnf"});
    EXPECT_EQ(piped.exit_code, 0) << piped.err;
    EXPECT_EQ(piped.out, expected_svg());
}

TEST_F(TonegenPicture, FailuresAreOneLine) {
    struct Case {
        QStringList arguments;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"--picture", "missing/sound.svg", "sound.tnf"},
         "tonegen: cannot write the picture: missing/sound.svg: No such file or directory\n"},
        {{"--picture"},
         "tonegen: bad arguments: --picture needs the name of the SVG file to write\n"},
        {{"--picture", "sound.svg", "missing.tnf"},
         "tonegen: cannot read the sound file: missing.tnf: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Ended run = tonegen(c.arguments);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.err, c.err);
        // A failed run must add nothing, even when, as in the last case, the output name is usable
        // and only the input is missing.
        EXPECT_EQ(entries(), QStringList({"sound.tnf"}));
    }
}
