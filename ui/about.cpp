#include "ui/about.h"

#include "ui/archive_wizard.h"
#include "ui/controls.h"
#include "ui/editor.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>

namespace tonbrix {

AboutWindow::AboutWindow() : Window(WindowId::Form5) {
    auto* title_caption = add_control<QLabel>(area(), "Label1", {360, 240, 4335, 975});
    title_caption->setText(QStringLiteral("TONBRIX V1\nSound effects from numbers"));
    title_caption->setFont(ms_sans_serif(13.5, true));
    title_caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = title_caption->palette();
    palette.setColor(QPalette::WindowText, QColor(0xFF, 0, 0));
    title_caption->setPalette(palette);

    auto* ok_button = add_control<QPushButton>(area(), "Command1", {1920, 1080, 975, 375});
    ok_button->setText(QStringLiteral("OK"));
    connect(ok_button, &QPushButton::clicked, this, [] {
        windows().set_enabled<EditorWindow>(true);
        windows().unload<AboutWindow>();
    });

    set_up_window(QStringLiteral("About TONBRIXv1"), {.in_taskbar = true},
                  {3660, 4395, 4800, 1515});
}

void AboutWindow::on_load() {
    if (windows().is_visible<ArchiveWizard>())
        windows().set_enabled<ArchiveWizard>(false);
}

void AboutWindow::on_unload() {
    if (windows().is_visible<ArchiveWizard>())
        windows().set_enabled<ArchiveWizard>(true);
}

void AboutWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x40, 0x40, 0x40));
    // Drawn at its natural size from the top-left corner: only its upper part shows.
    QSvgRenderer picture(QStringLiteral(":/assets/about.svg"));
    picture.render(&painter, QRectF(QPointF(0, 0), picture.defaultSize()));
}

} // namespace tonbrix
