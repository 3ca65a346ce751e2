#pragma once

#include "referee/core/tincta_manager.h"
#include "referee/window/command_line.h"
#include "referee/window/player_store.h"
#include "referee/window/status_text.h"

#include <QMainWindow>
#include <QtContainerFwd>

#include <memory>

class QMenuBar;
class QStatusBar;
class QTimer;
class TinctaWidget;

namespace tincta {
class ITinctaGui;
class TinctaGuiQtImpl;
}  // namespace tincta

// The referee's only window: the field view between the two score lines,
// the buttons "start", "stop" and "step", and the timer that plays a turn
// every 100 ms while it runs. It builds and holds the whole running game.
class main_window : public QMainWindow {
    Q_OBJECT
public:
    // Takes its options from the application's command line as text, in
    // which bytes that the locale's encoding does not allow are lost.
    explicit main_window(QWidget *parent = nullptr);
    // Takes its options from `arguments`, whose first element is the
    // program's name.
    explicit main_window(const QStringList &arguments, QWidget *parent = nullptr);
    // The same with the arguments' bytes as main received them, so that
    // paths that are not valid text in the locale's encoding still work.
    explicit main_window(const CommandLine &arguments, QWidget *parent = nullptr);
    ~main_window() override;

public slots:
    void nextStep();
    void Stop();
    void Start();

public:
    // The players and the bridge are declared before the manager, so they
    // are released only after it, and never while it can still reach them.
    PlayerStore players;
    std::unique_ptr<tincta::ITinctaGui> ownedGui;

    tincta::TinctaManager manager;
    QTimer *timer = nullptr;
    int turn = 0;
    QWidget *centralwidget = nullptr;
    QMenuBar *menubar = nullptr;
    QStatusBar *statusbar = nullptr;
    tincta::TinctaGuiQtImpl *gui = nullptr;
    TinctaWidget *view = nullptr;

    // Who plays each team, as the status bar names them.
    TeamPlayers teamPlayers = {QStringLiteral("stupid"), QStringLiteral("stupid")};

private:
    void setupForm();
    void reportTurn();
    // Shows `message` in the status bar, with the players.
    void showStatus(const QString &message);
};
