#pragma once

#include "base/sound_formats.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace tonbrix {

// What an export writes besides the sound: its sample rate, bit depth and loudest level, and
// for Export All Sounds its format. Remembered between runs.
struct ExportOptions {
    int rate = default_rate; // hertz, lowest_rate to highest_rate
    SampleDepth depth = default_depth;
    // The loudest sample in dBFS, in hundredths. The default is half of full scale exactly, as
    // Play plays it, though -6.02 dBFS is a little less.
    double peak = -6.02;
    SoundFileType type = SoundFileType::wav; // Export All's; a file's name chooses its own

    bool operator==(const ExportOptions&) const = default;
};

// A format's name as a chooser shows it ("Ogg Vorbis") and its extension without the point.
QString format_name(SoundFileType type);
QString format_extension(SoundFileType type);
// Export Sound's chooser filter: one entry for each format.
QString sound_file_filter();

// tonegen's options for a file of that type: none for a value left at its default, so that
// the defaults write the very bytes an export always has; the bit depth only where the format
// has one (Ogg Vorbis has none).
QStringList tonegen_options(const ExportOptions& options, SoundFileType type);

ExportOptions remembered_export_options();
void remember_export_options(const ExportOptions& options);

// The options, asked after the chooser. Return presses only a focused button and Esc closes
// nothing, as in every window of ours.
class ExportOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // For one file, whose name has chosen its format; without one, for Export All Sounds,
    // which chooses the format here too.
    ExportOptionsDialog(QWidget* parent, const ExportOptions& shown,
                        std::optional<SoundFileType> file_type);

    // The options as the dialog shows them.
    ExportOptions options() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The depths the format holds: FLAC no floating point, Ogg Vorbis none at all.
    void offer_depths();

    QComboBox* type_box_;
    QSpinBox* rate_box_;
    QComboBox* depth_box_;
    QDoubleSpinBox* peak_box_;
};

} // namespace tonbrix
