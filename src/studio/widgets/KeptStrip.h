// The kept pictures: a strip of the pictures Keep made, oldest first, each
// with its caption as a tooltip. A click asks for its picture to be opened.
#pragma once

#include <QListWidget>

namespace quillon::studio {

class KeptStrip : public QListWidget {
    Q_OBJECT
public:
    explicit KeptStrip(QWidget* parent = nullptr);

    // The pictures already kept in the folder.
    void load(const QString& folder);
    void add(const QString& path);

signals:
    void openAsked(const QString& path);
};

}  // namespace quillon::studio
