#pragma once
// A static text that reacts to a mouse click (links of the main and about windows).

#include <QLabel>

class ClickableLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    // The left mouse button was released over the text.
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
