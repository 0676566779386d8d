#pragma once
// The page shown while the user interface restarts over another workspace: the background colour
// and a progress ring in the centre, nothing else.
#include <QWidget>

namespace korvel {

class WorkspaceSwitchingScreen : public QWidget {
    Q_OBJECT
public:
    explicit WorkspaceSwitchingScreen(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace korvel
