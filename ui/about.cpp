/*
 * Builds the About window: the title, an OK button, the version with the licence, an optional
 * homepage link, and a picture painted behind them. Loading it disables the archive wizard if that
 * is visible, and unloading enables the wizard again. OK also enables the editor before it unloads
 * the window.
 */
#include "ui/about.h"

#include "base/version.h"
#include "ui/archive_wizard.h"
#include "ui/editor.h"
#include "ui/geometry.h"
#include "ui/texts.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QUrl>

namespace tonbrix {

AboutWindow::AboutWindow() : Window(WindowId::Form5) {
    auto* title_caption = add_control<QLabel>(area(), "Label1", {360, 240, 4335, 975});
    title_caption->setText(QStringLiteral("TONBRIX V1\nSound effects from numbers"));
    title_caption->setFont(ms_sans_serif(13.5, true));
    title_caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // palette() gives a read-only reference, so a copy is changed and set back.
    QPalette palette = title_caption->palette();
    palette.setColor(QPalette::WindowText, QColor(0xFF, 0, 0));
    title_caption->setPalette(palette);

    auto* ok_button = add_control<QPushButton>(area(), "Command1", {1920, 1080, 975, 375});
    ok_button->setText(QStringLiteral("OK"));
    connect(ok_button, &QPushButton::clicked, this, [] {
        // Only the editor is enabled here; the wizard is left to on_unload.
        windows().set_enabled<EditorWindow>(true);
        windows().unload<AboutWindow>();
    });

    add_project_facts();

    set_up_window(QStringLiteral("About TONBRIXv1"), {.in_taskbar = true},
                  {3660, 4395, 4800, 1515});
}

// The version and the licence left of OK, the homepage (when there is one) right of it, below
// the title, in light text on the dark picture.
void AboutWindow::add_project_facts() {
    // Makes one small light label and returns it, so the version and the homepage share face and
    // colour and the code below adds only what differs.
    const auto fact = [this](const char* name, Twips place, const QString& text) {
        auto* label = add_control<QLabel>(area(), name, place);
        label->setText(text);
        label->setFont(ms_sans_serif(7.5));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(0xE0, 0xE0, 0xE0));
        label->setPalette(palette);
        return label;
    };
    const QString version = qt_text(project_version);
    auto* version_label = fact("version", {120, 1230, 1755, 255},
                               QStringLiteral("Version %1, MIT licence").arg(version));
    // The licence is read from the program's resources. If it cannot be opened, the tooltip and
    // the description are empty and the version still shows.
    QFile licence(QStringLiteral(":/LICENSE"));
    const QString licence_text = licence.open(QIODevice::ReadOnly)
                                     ? QString::fromUtf8(licence.readAll()).trimmed()
                                     : QString();
    version_label->setToolTip(licence_text);
    version_label->setAccessibleName(version_label->text());
    version_label->setAccessibleDescription(licence_text);

    // A link only to an address that exists: none until the project has one.
    if (project_homepage.empty())
        return;
    const QString homepage = qt_text(project_homepage);
    // The link shows only the host part; the tooltip and the accessible description carry the
    // whole address.
    const QString host = QUrl(homepage).host();
    auto* homepage_label =
        fact("homepage", {2970, 1230, 1770, 255},
             QStringLiteral("<a href=\"%1\" style=\"color: #a0c8ff\">%2</a>").arg(homepage, host));
    homepage_label->setTextFormat(Qt::RichText);
    homepage_label->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                            Qt::LinksAccessibleByKeyboard);
    // Opened in the browser.
    homepage_label->setOpenExternalLinks(true);
    homepage_label->setToolTip(homepage);
    homepage_label->setAccessibleName(QStringLiteral("Homepage"));
    homepage_label->setAccessibleDescription(homepage);
}

void AboutWindow::on_load() {
    // Only a visible wizard is touched; on_unload makes the same test before enabling it.
    if (windows().is_visible<ArchiveWizard>())
        windows().set_enabled<ArchiveWizard>(false);
}

void AboutWindow::on_unload() {
    if (windows().is_visible<ArchiveWizard>())
        windows().set_enabled<ArchiveWizard>(true);
}

void AboutWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The grey goes first, since the picture need not cover the whole window and may be
    // transparent in places.
    painter.fillRect(rect(), QColor(0x40, 0x40, 0x40));
    // Drawn at its natural size from the top-left corner: only its upper part shows.
    QSvgRenderer picture(QStringLiteral(":/assets/about.svg"));
    // Without these bounds render would scale the picture to the window.
    picture.render(&painter, QRectF(QPointF(0, 0), picture.defaultSize()));
}

} // namespace tonbrix
