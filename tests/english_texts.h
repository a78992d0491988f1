// What a person reads on a window, for the English checks: every text of a
// widget and its children that is not the user's own (names, paths and values
// typed into fields are the document's), and whether a text still holds
// Japanese. Headers only, for the GUI tests of any room.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

#include "japanese_text.h"

inline QString DescribeWidget(const QWidget* w) {
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
}

// Every text of `root` and its children with where it is: window title,
// labels, buttons, group boxes, tabs, the items of combo boxes, placeholders,
// headers, tooltips and the widgets' actions (menus included).
inline QList<std::pair<QString, QString>> WidgetTexts(QWidget* root) {
    QList<std::pair<QString, QString>> out;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all) {
        const QString where = DescribeWidget(w);
        if (w->isWindow()) out.append({where + QStringLiteral(" title"), w->windowTitle()});
        if (auto* l = qobject_cast<QLabel*>(w)) out.append({where, l->text()});
        if (auto* b = qobject_cast<QAbstractButton*>(w)) out.append({where, b->text()});
        if (auto* g = qobject_cast<QGroupBox*>(w)) out.append({where, g->title()});
        if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i) out.append({where, t->tabText(i)});
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                out.append({where + QStringLiteral(" item"), c->itemText(i)});
        if (auto* e = qobject_cast<QLineEdit*>(w))
            out.append({where + QStringLiteral(" placeholder"), e->placeholderText()});
        if (auto* h = qobject_cast<QHeaderView*>(w); h && h->model())
            for (int i = 0; i < h->count(); ++i)
                out.append({where + QStringLiteral(" header"),
                            h->model()->headerData(i, h->orientation()).toString()});
        for (QAction* a : w->actions()) {
            out.append({where + QStringLiteral(" action"), a->text()});
            out.append({where + QStringLiteral(" action tip"), a->toolTip()});
        }
        out.append({where + QStringLiteral(" tip"), w->toolTip()});
    }
    return out;
}

// The texts of `root` that still hold Japanese, one line each ("where: text").
inline QStringList JapaneseLeftIn(QWidget* root) {
    QStringList escaped;
    for (const auto& [where, text] : WidgetTexts(root))
        if (HasJapanese(text)) escaped << where + QStringLiteral(": ") + text;
    return escaped;
}
