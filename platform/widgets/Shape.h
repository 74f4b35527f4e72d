#pragma once

#include <QWidget>

// The outline of a rounded rectangle.
class Shape : public QWidget {
    Q_OBJECT
public:
    explicit Shape(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
