#include "ui/geometry.h"

namespace tonbrix {

QRect pixels(Twips place) {
    return {twips(place.left), twips(place.top), twips(place.width), twips(place.height)};
}

QFont ms_sans_serif(double points, bool bold) {
    // Of the faces at hand, Liberation Sans comes nearest in width; then any sans-serif.
    static const bool substituted = [] {
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"),
                                  QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)substituted;
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace tonbrix
