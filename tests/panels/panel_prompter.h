// The prompter of the panel and editor tests: every message box, file
// dialog, name dialog and context menu answered from a script and recorded.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "files/recorders.h"

// ScriptedPrompter, with file dialogs, one-line entries, the name dialog and
// context menus.
class PanelPrompter : public ScriptedPrompter {
public:
    std::vector<FileQuestion> files;  // every file dialog shown
    std::deque<QString> fileAnswers;  // chosen paths; "" = cancel; none left = cancel
    std::deque<int> filterAnswers;    // filter left selected with each path (0 when none left)
    std::deque<QString> names;        // typed into the name dialog, one per OK press
    int nameDialogs = 0;
    std::vector<std::vector<MenuEntry>> menus;  // every context menu shown
    std::deque<int> menuAnswers;                // chosen ids; none left = dismissed
    std::deque<QString> texts;                  // typed into each one-line entry; none left = cancel
    QStringList questions;                      // every one-line entry's title
    QStringList labels;                         // every one-line entry's label ("" without one)

    FileAnswer AskFile(const FileQuestion& q) override {
        files.push_back(q);
        FileAnswer a;
        if (fileAnswers.empty()) return a;
        a.path = fileAnswers.front();
        fileAnswers.pop_front();
        a.accepted = !a.path.isEmpty();
        if (!filterAnswers.empty()) {
            a.filterIndex = filterAnswers.front();
            filterAnswers.pop_front();
        }
        return a;
    }
    // OK with each scripted name in turn; Cancel once they are all refused.
    int AskName(const QString&, const NameCheck& check) override {
        ++nameDialogs;
        while (!names.empty()) {
            const QString n = names.front();
            names.pop_front();
            if (n == QStringLiteral("<cancel>")) return IDCANCEL;
            if (check(n)) return IDOK;
        }
        return IDCANCEL;
    }
    bool AskLabelledText(const QString& title, const QString& label, QString* text) override {
        labels << label;
        questions << title;
        return Answer(text);
    }
    bool AskText(const QString& title, QString* text) override {
        labels << QString();
        questions << title;
        return Answer(text);
    }
    bool Answer(QString* text) {
        if (texts.empty()) return false;
        *text = texts.front();
        texts.pop_front();
        return true;
    }
    int PopupMenu(const std::vector<MenuEntry>& entries, QPoint) override {
        menus.push_back(entries);
        if (menuAnswers.empty()) return 0;
        const int id = menuAnswers.front();
        menuAnswers.pop_front();
        return id;
    }
    // Shown texts, in order.
    QStringList Texts() const {
        QStringList t;
        for (const Shown& s : shown) t << s.text;
        return t;
    }
    void Yes(int n = 1) {
        for (int i = 0; i < n; ++i) answers.push_back(IDYES);
    }
};
