#include "ui/about.h"

#include "ui/archive_wizard.h"
#include "ui/controls.h"
#include "ui/editor.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>

namespace tonbrix {

Form5::Form5() : Form(WindowId::Form5) {
    Label1 = add_control<QLabel>(area(), "Label1", 360, 240, 4335, 975);
    Label1->setText(QStringLiteral("TONBRIX V1\nSound effects from numbers"));
    Label1->setFont(ms_sans_serif(13.5, true));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = Label1->palette();
    palette.setColor(QPalette::WindowText, QColor(0xFF, 0, 0));
    Label1->setPalette(palette);

    Command1 = add_control<QPushButton>(area(), "Command1", 1920, 1080, 975, 375);
    Command1->setText(QStringLiteral("OK"));
    connect(Command1, &QPushButton::clicked, this, [] {
        windows().set_enabled<Form1>(true);
        windows().unload<Form5>();
    });

    set_up_window(QStringLiteral("About TONBRIXv1"), {.in_taskbar = true}, 3660, 4395, 4800, 1515);
}

void Form5::on_load() {
    if (windows().is_visible<Form4>())
        windows().set_enabled<Form4>(false);
}

void Form5::on_unload() {
    if (windows().is_visible<Form4>())
        windows().set_enabled<Form4>(true);
}

void Form5::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x40, 0x40, 0x40));
    // Drawn at its natural size from the top-left corner: only its upper part shows.
    QSvgRenderer picture(QStringLiteral(":/assets/about.svg"));
    picture.render(&painter, QRectF(QPointF(0, 0), picture.defaultSize()));
}

} // namespace tonbrix
