// The menus and pages in either language: in English no Japanese is left in
// any text of theirs, and in both languages every control's text fits the
// rectangle the fixed page layout gives it, measured with its own font.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTranslator>

#include "english_texts.h"
#include "panel_fixture.h"

namespace {

class PageTexts : public PanelTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            ASSERT_TRUE(english_.load(QStringLiteral("kavelin_en"), QStringLiteral(KAV_TRANSLATIONS_DIR)))
                << "the catalogue is built by the target kav_translations";
            QCoreApplication::installTranslator(&english_);
        }
        PanelTest::SetUp();
        if (HasFatalFailure()) return;
        menu_ = LoadMainMenu(window_);
    }
    void TearDown() override {
        PanelTest::TearDown();
        QCoreApplication::removeTranslator(&english_);
    }

    // Every text a person reads on the menus and pages, with where it is.
    // Part names (the lists and the tree) are the document's, not ours.
    QList<std::pair<QString, QString>> Texts() const {
        QList<std::pair<QString, QString>> out;
        for (QAction* a : menu_->findChildren<QAction*>()) {
            // The languages' own names stay as they are in every language.
            if (a->property("commandId").toInt() == IDM_LANGUAGE_JAPANESE) continue;
            out.append({QStringLiteral("menu entry"), a->text()});
            out.append({QStringLiteral("menu tip"), a->toolTip()});
        }
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            if (auto* l = qobject_cast<QLabel*>(w)) out.append({DescribeWidget(w), l->text()});
            if (auto* b = qobject_cast<QAbstractButton*>(w)) out.append({DescribeWidget(w), b->text()});
            if (auto* t = qobject_cast<QTabBar*>(w))
                for (int i = 0; i < t->count(); ++i) out.append({DescribeWidget(w), t->tabText(i)});
            out.append({DescribeWidget(w) + QStringLiteral(" tip"), w->toolTip()});
        }
        return out;
    }

    QTranslator english_;
    QMenuBar* menu_ = nullptr;
};

// Japanese is the source language: only English can have texts left over.
class EnglishPageTexts : public PageTexts {};

TEST_P(EnglishPageTexts, NoJapaneseLeft) {
    QStringList escaped;
    for (const auto& [where, text] : Texts())
        if (HasJapanese(text)) escaped << where + QStringLiteral(": ") + text;
    EXPECT_TRUE(escaped.isEmpty()) << "untranslated:\n" << escaped.join(QLatin1Char('\n')).toStdString();
}

TEST_P(PageTexts, EveryTextFitsItsControl) {
    QStringList cut;
    // The ink of the text, from where its line starts to its last pixel.
    auto check = [&](const QWidget* w, const QString& text, int room) {
        int widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                widest = qMax(
                    widest,
                    w->fontMetrics().tightBoundingRect(QString(line).remove(QLatin1Char('&'))).right() + 1);
        if (widest > room)
            cut << QStringLiteral("%1 \"%2\": %3 px of text in %4 px")
                       .arg(DescribeWidget(w), text)
                       .arg(widest)
                       .arg(room);
    };
    for (int page = 0; page < 3; ++page)
        for (QWidget* w : g_hwnd_Dlg[page]->findChildren<QWidget*>()) {
            const QStyle* s = w->style();
            if (auto* l = qobject_cast<QLabel*>(w)) {
                check(w, l->text(), l->width());
            } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
                QStyleOptionButton o;
                o.initFrom(c);
                o.text = c->text();
                check(w, c->text(), s->subElementRect(QStyle::SE_CheckBoxContents, &o, c).width());
            } else if (auto* b = qobject_cast<QPushButton*>(w)) {
                check(w, b->text(),
                      b->width() - 2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b));
            }
        }
    // The tabs share the panel's width without scroll arrows.
    for (QTabBar* t : window_->findChildren<QTabBar*>()) {
        int sum = 0;
        for (int i = 0; i < t->count(); ++i) sum += t->tabRect(i).width();
        if (sum > kPanelWidth) cut << QStringLiteral("tabs: %1 px in %2 px").arg(sum).arg(kPanelWidth);
    }
    EXPECT_TRUE(cut.isEmpty()) << (GetParam() ? "English" : "Japanese") << ", cut off:\n"
                               << cut.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(English, EnglishPageTexts, ::testing::Values(true),
                         [](const auto&) { return "Menus"; });
INSTANTIATE_TEST_SUITE_P(Languages, PageTexts, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "Japanese"; });

}  // namespace
