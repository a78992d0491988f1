// Answering a popup menu from a test: the menu's own loop blocks the test
// until it closes, so the answer comes from a timer that waits for it.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <memory>

// Picks the entry at `path` of the next popup menu: every name but the last
// opens a submenu. When `checked` is given, the checked entries of the first
// menu are appended to it. A missing entry fails the test and closes the menu.
inline void AnswerMenu(const QStringList& path, QStringList* checked = nullptr) {
    auto* timer = new QTimer;
    auto depth = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, path, checked, depth] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        QAction* pick = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == path[*depth]) pick = a;
        if (!pick && *depth > 0 && menu->menuAction()->text() != path[*depth - 1])
            return;  // the submenu is not open yet
        if (checked && *depth == 0)
            for (QAction* a : menu->actions())
                if (a->isChecked()) checked->append(a->text());
        if (!pick) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no entry " << path[*depth].toStdString();
            for (QWidget* w = menu; qobject_cast<QMenu*>(w); w = QApplication::activePopupWidget())
                w->close();
            return;
        }
        menu->setActiveAction(pick);
        if (pick->menu() && *depth + 1 < path.size()) {
            ++*depth;
            QTest::keyClick(menu, Qt::Key_Right);
            return;
        }
        timer->stop();
        timer->deleteLater();
        QTest::keyClick(menu, Qt::Key_Return);
    });
    timer->start(10);
}
