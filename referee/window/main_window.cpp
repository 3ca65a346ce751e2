#include "referee/window/main_window.h"

#include "referee/window/command_line.h"
#include "referee/window/tincta_gui_qt_impl.h"
#include "referee/window/tincta_widget.h"
#include "referee/window/turn_message.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRect>
#include <QSizePolicy>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr int kTurnIntervalMs = 100;

}  // namespace

main_window::main_window(QWidget *parent) : main_window(QCoreApplication::arguments(), parent) {}

main_window::main_window(const QStringList &arguments, QWidget *parent)
    : main_window(commandLine(arguments), parent) {}

main_window::main_window(const CommandLine &arguments, QWidget *parent) : QMainWindow(parent) {
    setupForm();

    auto *scoreOne = new QLabel(QStringLiteral("One"));
    auto *scoreTwo = new QLabel(QStringLiteral("Two"));
    auto *start = new QPushButton(QStringLiteral("start"));
    auto *stop = new QPushButton(QStringLiteral("stop"));
    auto *step = new QPushButton(QStringLiteral("step"));

    timer = new QTimer(this);
    // A coarse timer may fire each tick a little late or early, and the
    // errors pile up over a game; the turns keep their 100 ms beat.
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, SIGNAL(timeout()), this, SLOT(nextStep()));

    view = new TinctaWidget();
    view->labels.push_back(scoreOne);
    view->labels.push_back(scoreTwo);

    // Row 1, the field's row, takes all the height the window has to spare;
    // the view itself keeps its size.
    auto *grid = new QGridLayout();
    grid->setRowStretch(1, 100);
    grid->addWidget(scoreOne, 0, 0, 1, 1, Qt::AlignLeft);
    grid->addWidget(scoreTwo, 2, 2, 1, 1, Qt::AlignRight);
    grid->addWidget(view, 1, 0, 1, 3, Qt::AlignCenter);
    grid->addWidget(start, 3, 0, 1, 1, Qt::AlignCenter);
    grid->addWidget(stop, 3, 1, 1, 1, Qt::AlignCenter);
    grid->addWidget(step, 3, 2, 1, 1, Qt::AlignCenter);

    connect(step, SIGNAL(clicked()), this, SLOT(nextStep()));
    connect(start, SIGNAL(clicked()), this, SLOT(Start()));
    connect(stop, SIGNAL(clicked()), this, SLOT(Stop()));

    manager.setLogic(0, makePlayer(players, tincta::kBuiltInPlayer, ""));
    manager.setLogic(1, makePlayer(players, tincta::kBuiltInPlayer, ""));
    manager.loadMap("");

    // The command line may replace the players and the field set above; the
    // display is attached only afterwards.
    std::array<std::string, 2> commands = {"stupid", "stupid"};
    applyOptions(manager, arguments, players, &commands);
    for (int team = 0; team < 2; ++team)
        teamPlayers[team] = QFile::decodeName(QByteArray::fromStdString(commands[team]));

    ownedGui.reset(tincta::createGui());
    gui = dynamic_cast<tincta::TinctaGuiQtImpl *>(ownedGui.get());
    gui->setView(view);
    view->gui = gui;
    manager.setGui(gui);

    centralwidget->setLayout(grid);
    // Before the first turn the bar already says who plays.
    showStatus(QString());
}

main_window::~main_window() {
    // The bridge goes before the widget tree does; the view must not keep
    // pointing at it.
    view->gui = nullptr;
}

void main_window::setupForm() {
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));
    resize(744, 592);

    centralwidget = new QWidget(this);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    QSizePolicy policy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    policy.setHeightForWidth(centralwidget->sizePolicy().hasHeightForWidth());
    centralwidget->setSizePolicy(policy);
    setCentralWidget(centralwidget);

    menubar = new QMenuBar(this);
    menubar->setObjectName(QStringLiteral("menubar"));
    menubar->setGeometry(QRect(0, 0, 744, 18));
    setMenuBar(menubar);

    statusbar = new QStatusBar(this);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    setStatusBar(statusbar);

    setWindowTitle(QCoreApplication::translate("MainWindow", "MainWindow", nullptr));
}

void main_window::nextStep() {
    // The bridge holds its lock for the whole turn, so the view must not
    // paint before playTurn has returned.
    view->setUpdatesEnabled(false);
    manager.playTurn(turn++);
    view->setUpdatesEnabled(true);
    view->repaint();
    reportTurn();
    if (manager.finished)
        timer->stop();
}

void main_window::reportTurn() {
    showStatus(turnMessage(manager.lastTurn(), manager.field, manager.finished));
}

void main_window::showStatus(const QString &message) {
    // The bar is as wide as the window, less its size grip and margins.
    const int width = std::max(statusbar->width(), this->width()) - 40;
    statusbar->showMessage(statusText(message, teamPlayers, statusbar->fontMetrics(), width));
}

void main_window::Stop() {
    timer->stop();
}

void main_window::Start() {
    // A second press restarts the interval; there is only ever one timer.
    timer->start(kTurnIntervalMs);
}
