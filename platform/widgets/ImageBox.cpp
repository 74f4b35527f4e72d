/*
 * Emits Click when the left button is released inside the label; a press dragged off it and
 * released raises nothing.
 */
#include "ImageBox.h"

#include <QMouseEvent>

ImageBox::ImageBox(QWidget* parent, const QPixmap& picture) : QLabel(parent) {
    setPixmap(picture);
    setScaledContents(true);
}

void ImageBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
    QLabel::mouseReleaseEvent(event);
}
