#include "studio/widgets/MainWindow.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>

#include <algorithm>

#include "studio/widgets/FigurePanel.h"
#include "studio/widgets/FileActions.h"
#include "studio/widgets/FocusRing.h"
#include "studio/widgets/FormulaEditor.h"
#include "studio/widgets/KeptStrip.h"
#include "studio/widgets/Menus.h"
#include "studio/widgets/PreviewCanvas.h"
#include "studio/widgets/SidePanel.h"
#include "studio/widgets/StatusLine.h"
#include "studio/widgets/VariationsPanel.h"

namespace quillon::studio {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), controller_(std::make_unique<StudioController>())
{
    setWindowTitle("QUILLON Studio");
    setAcceptDrops(true);
    // 1280x820, or what the screen holds of it.
    QSize size(1280, 820);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.95);
    resize(size);
    canvas_ = new PreviewCanvas(this);
    setCentralWidget(canvas_);
    controller_->setPreviewSize([canvas = canvas_] { return canvas->deviceSize(); });

    auto* dock = new QDockWidget("Figure", this);
    dock->setObjectName("figureDock");
    dock->setWidget(new SidePanel(controller_.get()));
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::LeftDockWidgetArea, dock);

    auto* kept = new KeptStrip;
    auto* keptDock = new QDockWidget("Kept", this);
    keptDock->setObjectName("keptDock");
    keptDock->setWidget(kept);
    keptDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::BottomDockWidgetArea, keptDock);

    auto* variations = new QDockWidget("Variations", this);
    variations->setObjectName("variationsDock");
    variations->setWidget(new VariationsPanel(controller_.get()));
    addDockWidget(Qt::RightDockWidgetArea, variations);
    variations->hide();

    formulaEditor_ = new FormulaEditor(controller_.get());
    auto* formulaDock = new QDockWidget("Formula", this);
    formulaDock->setObjectName("formulaDock");
    formulaDock->setWidget(formulaEditor_);
    addDockWidget(Qt::RightDockWidgetArea, formulaDock);
    formulaDock->hide();

    auto* status = new StatusLine(statusBar(), controller_.get());
    files_ = new FileActions(this, controller_.get(), canvas_);
    addMenus(this, controller_.get(), files_, canvas_, formulaEditor_, formulaDock);
    // The panel of neighbours is shown and hidden from the View menu.
    QAction* showVariations = variations->toggleViewAction();
    showVariations->setText("&Variations");
    showVariations->setShortcut(QKeySequence("Ctrl+Shift+V"));
    for (QAction* menu : menuBar()->actions())
        if (menu->menu() && menu->text() == "&View") {
            menu->menu()->addSeparator();
            menu->menu()->addAction(showVariations);
        }

    StudioController* c = controller_.get();
    connect(kept, &KeptStrip::openAsked, files_, &FileActions::openPath);
    connect(c, &StudioController::pictureKept, kept, &KeptStrip::add);
    connect(files_, &FileActions::message, status, &StatusLine::tell);
    connect(c, &StudioController::failed, this, &MainWindow::showError);
    connect(c, &StudioController::settingsWritten, this, &MainWindow::writeWindowSettings);
    connect(c, &StudioController::frameReady, canvas_,
            [this](const QImage& frame, const ViewOnScreen& drawnAt, bool replaces) {
                QImage image = frame;
                image.setDevicePixelRatio(canvas_->devicePixelRatioF());
                canvas_->setFrame(image, drawnAt, replaces);
            });
    connect(c, &StudioController::shownChanged, canvas_, &PreviewCanvas::setShown);
    connect(canvas_, &PreviewCanvas::resized, c, &StudioController::restartPreview);
    connect(canvas_, &PreviewCanvas::panned, c,
            [c](QPointF by) { c->moveView([&](const ViewOnScreen& s) { return s.pannedBy(by.x(), by.y()); }); });
    connect(canvas_, &PreviewCanvas::zoomed, c, [c](QPointF at, double factor) {
        c->moveView([&](const ViewOnScreen& s) { return s.zoomedAbout(at.x(), at.y(), factor); });
    });
    connect(canvas_, &PreviewCanvas::centred, c,
            [c](QPointF at) { c->moveView([&](const ViewOnScreen& s) { return s.centredOn(at.x(), at.y()); }); });
    connect(canvas_, &PreviewCanvas::turnDragged, c, [c](QPointF by) { c->turnByDrag(by.x(), by.y()); });
    connect(c, &StudioController::modelChanged, canvas_, [this] { canvas_->setTurnable(model().canTurn()); });
    connect(canvas_, &PreviewCanvas::windowFramingAsked, c, [c] { c->setView(std::nullopt); });
    connect(canvas_, &PreviewCanvas::fitAsked, c, &StudioController::fitView);

    restoreGeometry(c->settings().geometry());
    if (!restoreState(c->settings().windowState()))
        // A first start: the panel takes at most 30 % of the width (it scrolls).
        resizeDocks({dock}, {std::min(dock->sizeHint().width(), std::max(width() * 3 / 10, dock->minimumSizeHint().width()))},
                    Qt::Horizontal);
    kept->load(StudioSettings::keptFolder());
    // The strip takes no room until a picture is kept.
    keptDock->setVisible(kept->count() > 0);
    connect(c, &StudioController::pictureKept, keptDock, [keptDock] { keptDock->show(); });
    new FocusRing(canvas_);
    c->start();
    // An editor left open at the last start shows the figure's text again (a
    // window figure's none: it stays empty until New or Edit Formula).
    if (!formulaDock->isHidden())
        if (const auto text = c->typedText(c->model().figure()))
            formulaEditor_->setText(QString::fromStdString(*text));
    canvas_->setFocus();
}

MainWindow::~MainWindow() = default;

bool MainWindow::openPath(const QString& path) { return files_->openPath(path); }

bool MainWindow::openCaption(const QString& caption) { return controller_->openCaption(caption); }

void MainWindow::showError(const QString& title, const QString& message)
{
    // The renderer's messages begin in lower case, to follow "quillon-render: ".
    QString sentence = message;
    if (!sentence.isEmpty())
        sentence[0] = sentence[0].toUpper();
    QMessageBox::warning(this, title, sentence);
}

void MainWindow::writeWindowSettings() { controller_->settings().setWindow(saveGeometry(), saveState()); }

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (FileActions::canDrop(event->mimeData()))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    files_->drop(event->mimeData());
    event->acceptProposedAction();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (controller_->exporting()) {
        const auto answer = QMessageBox::question(
            this, "Quit", QString("%1 is being exported. Stop the export (no file is written) and quit?")
                              .arg(QFileInfo(controller_->exportPath()).fileName()));
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
        controller_->cancelExport();
    }
    controller_->stopSearch();
    writeWindowSettings();
    controller_->settings().writeModel(controller_->model());
    event->accept();
}

}  // namespace quillon::studio
