#pragma once

#include <QLabel>

// A picture stretched to its control, with a Click.
class ImageBox : public QLabel {
    Q_OBJECT
public:
    ImageBox(QWidget* parent, const QPixmap& picture);

signals:
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
