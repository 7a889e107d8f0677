/*
 * Carries the export options between an ExportOptions value, the stored settings, the dialog's
 * controls and tonegen's arguments. Stored values are checked as they are read, and one that fails
 * its check leaves the default in place. The dialog is filled from one ExportOptions and read back
 * by options(). Its format and depth boxes use the list index as the enumerator's value, so both
 * tables must stay in the order of their enumerators. The format also rules the depth: it decides
 * which depths can be chosen and whether tonegen is told one.
 */
#include "ui/export_options.h"

#include "ui/accessible.h"
#include "ui/keyboard.h"
#include "ui/settings.h"
#include "ui/texts.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStandardItemModel>

#include <array>
#include <cmath>

namespace tonbrix {

namespace {

// The level as typed: a decimal comma, as a German keyboard gives it, stands for the point
// that every number of ours is shown with, and is never dropped.
class LevelBox : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;

    // Qt lets validate change the text it is given, so the point appears in place of the comma
    // while typing. One character replaces one, which leaves the cursor position right.
    QValidator::State validate(QString& text, int& position) const override {
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        return QDoubleSpinBox::validate(text, position);
    }
};

// Reading and storing share these keys; a value kept under a renamed key is no longer found, and
// the default takes its place.
const QString rate_key = QStringLiteral("export/rate");
const QString depth_key = QStringLiteral("export/depth");
const QString peak_key = QStringLiteral("export/peak");
const QString type_key = QStringLiteral("export/type");

} // namespace

QString format_name(SoundFileType type) {
    return qt_text(format_of(type).name);
}

QString format_extension(SoundFileType type) {
    return qt_text(format_of(type).extension);
}

// Each format adds two parts, the text shown and its pattern, so the list must stay in pairs: name
// N with extension e gives "N (*.e)|*.e".
QString sound_file_filter() {
    QStringList parts;
    for (const SoundFileFormat& format : sound_file_formats)
        parts << QStringLiteral("%1 (*.%2)")
                     .arg(format_name(format.type), format_extension(format.type))
              << QStringLiteral("*.") + format_extension(format.type);
    return parts.join(QLatin1Char('|'));
}

QStringList tonegen_options(const ExportOptions& options, SoundFileType type) {
    // Values are compared with the defaults exactly, the level included. That works because the
    // level was rounded to hundredths when read from the settings or the dialog: -602 / 100 gives
    // the same double as the literal -6.02. A level of -3 with all else at its default gives the
    // one argument "--peak=-3.00".
    const ExportOptions defaults;
    QStringList arguments;
    if (options.rate != defaults.rate)
        arguments << QStringLiteral("--rate") << QString::number(options.rate);
    // The type passed in decides here, not options.type, which may differ from it.
    if (options.depth != defaults.depth && takes_depth(type))
        arguments << QStringLiteral("--depth") << qt_text(name_of(options.depth).option);
    // "=": a level below 0 would read as an option of its own.
    if (options.peak != defaults.peak)
        arguments << QStringLiteral("--peak=") + QString::number(options.peak, 'f', 2);
    return arguments;
}

ExportOptions remembered_export_options() {
    ExportOptions options;
    const QVariantMap kept = settings_of({rate_key, depth_key, peak_key, type_key});
    // A missing setting yields the default, and a number outside the limits is ignored rather than
    // moved to the nearest limit.
    const int rate = kept.value(rate_key, options.rate).toInt();
    if (rate >= lowest_rate && rate <= highest_rate)
        options.rate = rate;
    if (const auto depth = depth_named(kept.value(depth_key).toString().toStdString()))
        options.depth = *depth;
    bool is_number = false;
    const double peak = kept.value(peak_key).toDouble(&is_number);
    // Minus infinity would pass the test against 0, hence isfinite. Rounding keeps the level in
    // hundredths: -3.456 becomes -3.46.
    if (is_number && peak <= 0 && std::isfinite(peak))
        options.peak = std::round(peak * 100) / 100;
    if (const auto type = format_of_extension(kept.value(type_key).toString().toStdString()))
        options.type = *type;
    return options;
}

// Depth and format are stored as words, not as enumerator values, so reordering the enumerators
// does not change what a stored setting means. The words must stay ones that depth_named and
// format_of_extension recognise.
void remember_export_options(const ExportOptions& options) {
    keep_settings({{rate_key, options.rate},
                   {depth_key, qt_text(name_of(options.depth).option)},
                   {peak_key, options.peak},
                   {type_key, format_extension(options.type)}});
}

ExportOptionsDialog::ExportOptionsDialog(QWidget* parent, const ExportOptions& shown,
                                         std::optional<SoundFileType> file_type)
    : QDialog(parent) {
    setObjectName(QStringLiteral("export_options"));
    setWindowTitle(QStringLiteral("Export Options"));
    auto* form = new QFormLayout(this);

    type_box_ = new NamedComboBox(this, QStringLiteral("Format"));
    type_box_->setObjectName(QStringLiteral("export_type"));
    for (const SoundFileFormat& format : sound_file_formats)
        type_box_->addItem(format_name(format.type));
    // The file's own format goes before the remembered one.
    type_box_->setCurrentIndex(static_cast<int>(file_type.value_or(shown.type)));
    // A file's name has chosen its format.
    type_box_->setEnabled(!file_type);
    form->addRow(QStringLiteral("&Format:"), type_box_);

    rate_box_ = new QSpinBox(this);
    rate_box_->setObjectName(QStringLiteral("export_rate"));
    rate_box_->setRange(lowest_rate, highest_rate);
    rate_box_->setSuffix(QStringLiteral(" Hz"));
    rate_box_->setValue(shown.rate);
    form->addRow(QStringLiteral("Sample &rate:"), rate_box_);

    depth_box_ = new NamedComboBox(this, QStringLiteral("Bit depth"));
    depth_box_->setObjectName(QStringLiteral("export_depth"));
    for (const SampleDepthName& name : sample_depths)
        depth_box_->addItem(qt_text(name.shown));
    depth_box_->setCurrentIndex(static_cast<int>(shown.depth));
    form->addRow(QStringLiteral("&Bit depth:"), depth_box_);

    peak_box_ = new LevelBox(this);
    peak_box_->setObjectName(QStringLiteral("export_peak"));
    peak_box_->setRange(-96, 0);
    peak_box_->setDecimals(2);
    // With a point in every locale, as every number of ours.
    peak_box_->setLocale(QLocale::c());
    peak_box_->setSingleStep(0.5);
    peak_box_->setSuffix(QStringLiteral(" dBFS"));
    peak_box_->setValue(shown.peak);
    form->addRow(QStringLiteral("&Level:"), peak_box_);

    // No default button here either (a button box would make OK one when shown): Return
    // answers only the button that has the focus.
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("export_ok"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("export_cancel"));
    for (QPushButton* button : {ok, cancel}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    form->addRow(buttons);
    // Wide enough for the window manager to show its whole title.
    form->addItem(new QSpacerItem(title_bar_width(windowTitle()), 0));
    // The layout now sets the dialog's size from its contents, so the user cannot resize it and
    // the spacer above sets its least width.
    form->setSizeConstraint(QLayout::SetFixedSize);

    // Down the form, then OK before Cancel.
    set_tab_order({type_box_, rate_box_, depth_box_, peak_box_, ok, cancel});
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(type_box_, &QComboBox::currentIndexChanged, this, &ExportOptionsDialog::offer_depths);
    // The format was selected before the signal was connected, so the first check is made by hand.
    // It needs both combo boxes filled, and may replace a remembered depth that the format does
    // not hold.
    offer_depths();
}

void ExportOptionsDialog::offer_depths() {
    const auto type = static_cast<SoundFileType>(type_box_->currentIndex());
    depth_box_->setEnabled(takes_depth(type));
    // The cast relies on the box keeping the QStandardItemModel that a QComboBox creates for
    // itself; giving it another model would break this.
    auto* items = static_cast<QStandardItemModel*>(depth_box_->model());
    for (const SampleDepthName& name : sample_depths)
        items->item(static_cast<int>(name.depth))->setEnabled(holds_depth(type, name.depth));
    // Disabling an item does not deselect it, so a depth the format lacks must be replaced:
    // floating point turns into deepest_flac_depth when FLAC is chosen. Going back to the earlier
    // format does not restore the earlier depth.
    if (!holds_depth(type, static_cast<SampleDepth>(depth_box_->currentIndex())))
        depth_box_->setCurrentIndex(static_cast<int>(deepest_flac_depth));
}

// The level is rounded as in remembered_export_options, so that an untouched default still
// compares equal in tonegen_options. When a file name fixed the format, type is that format, as
// the disabled box still holds it.
ExportOptions ExportOptionsDialog::options() const {
    return {.rate = rate_box_->value(),
            .depth = static_cast<SampleDepth>(depth_box_->currentIndex()),
            .peak = std::round(peak_box_->value() * 100) / 100,
            .type = static_cast<SoundFileType>(type_box_->currentIndex())};
}

void ExportOptionsDialog::keyPressEvent(QKeyEvent* event) {
    if (click_focused_button(*this, *event))
        return;
    // Nothing else answers Return, nor Esc.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Accepting the key ends its handling here. QDialog would otherwise reject the dialog on
        // Esc, and the key would pass on to the parent if ignored.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace tonbrix
