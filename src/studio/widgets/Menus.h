// The window's menus: File, Edit, View and Help, with their shortcuts.
#pragma once

class QMainWindow;

namespace quillon::studio {

class FileActions;
class PreviewCanvas;
class StudioController;

void addMenus(QMainWindow* window, StudioController* controller, FileActions* files, PreviewCanvas* canvas);

}  // namespace quillon::studio
