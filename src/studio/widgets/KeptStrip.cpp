#include "studio/widgets/KeptStrip.h"

#include <QDir>
#include <QFileInfo>

#include <string>

#include "render/image/PngFile.h"

namespace quillon::studio {

KeptStrip::KeptStrip(QWidget* parent) : QListWidget(parent)
{
    setViewMode(QListWidget::IconMode);
    setFlow(QListWidget::LeftToRight);
    setWrapping(false);
    setIconSize(QSize(80, 60));
    setFixedHeight(84);
    setMovement(QListWidget::Static);
    setToolTip("Kept pictures: click one to show it again");
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit openAsked(item->data(Qt::UserRole).toString()); });
}

void KeptStrip::load(const QString& folder)
{
    for (const QFileInfo& file : QDir(folder).entryInfoList({"*.png"}, QDir::Files, QDir::Name))
        add(file.absoluteFilePath());
}

void KeptStrip::add(const QString& path)
{
    auto* item = new QListWidgetItem(QIcon(path), QString());
    item->setData(Qt::UserRole, path);
    std::string error;
    if (const auto info = render::readPngInfo(path.toStdString(), error))
        for (const auto& [key, value] : info->text)
            if (key == "Title" || key == "Description") {
                item->setToolTip(QString::fromStdString(value));
                break;
            }
    addItem(item);
    scrollToItem(item);
}

}  // namespace quillon::studio
