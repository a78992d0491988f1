// The panels in English: their notices and questions, the part tree's context
// menu, the file dialogs and the names of the undo steps, with the numbers and
// the user's part and file names in place.
#include <QMenu>
#include <QTabBar>
#include <QTranslator>

#include "english_texts.h"
#include "panel_fixture.h"
#include "panels/file_commands.h"

namespace {

class EnglishPanels : public PanelTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(english_.load(QStringLiteral("kavelin_en"), QStringLiteral(KAV_TRANSLATIONS_DIR)))
            << "the catalogue is built by the target kav_translations";
        QCoreApplication::installTranslator(&english_);
        PanelTest::SetUp();
    }
    void TearDown() override {
        PanelTest::TearDown();
        QCoreApplication::removeTranslator(&english_);
    }
    void ShowTreePage() {
        static_cast<QTabBar*>(g_hwnd_Tab)->setCurrentIndex(1);
        g_hwnd_Static->repaint();
        Settle();
        ASSERT_TRUE(treePage()->isVisible());
    }

    QTranslator english_;
};

TEST_F(EnglishPanels, QuestionsAndNoticesOfThePages) {
    struct Case {
        int start, end;  // the range set on the pose page
        int slotButton;  // pressed after the range is set
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {0, 0, 1014, "Set the last slot to a number\nlarger than the first slot.", "Error"},
        {3, 7, 1014, "Play slots 3 to 7?", "Play in order"},
        {3, 7, 1001, "Store the current pose in slot 7?", "Confirm saving"},
    };
    for (const Case& c : cases) {
        GoToSlot(pose(), c.start);
        Click(pose(), 1011);
        GoToSlot(pose(), c.end);
        Click(pose(), 1012);
        prompter.shown.clear();
        Click(pose(), c.slotButton);
        ASSERT_EQ(prompter.shown.size(), 1u) << c.text;
        EXPECT_EQ(prompter.shown[0].text, U(c.text));
        EXPECT_EQ(prompter.shown[0].caption, U(c.caption));
    }
    // A stored slot is undone by its number.
    prompter.Yes();
    Click(pose(), 1001);
    EXPECT_EQ(UndoText(), QStringLiteral("Store 7"));
}

TEST_F(EnglishPanels, TreeMenuFileDialogAndUndoStepKeepThePartsName) {
    ShowTreePage();
    WriteBytes(QStringLiteral("a.x"), TriangleX());
    AddPart(U("全身"), U("右腕"), QStringLiteral("a.x"));

    ASSERT_EQ(prompter.menus.size(), 1u);
    QMenu menu;
    for (const MenuEntry& e : prompter.menus[0]) menu.addAction(e.text);
    EXPECT_EQ(JapaneseLeftIn(&menu), QStringList());
    EXPECT_EQ(menu.actions().value(1)->text(), QStringLiteral("Add Part"));

    ASSERT_EQ(prompter.files.size(), 1u);
    const FileQuestion& dialog = prompter.files[0];
    EXPECT_EQ(dialog.title, QStringLiteral("Choose a file"));
    EXPECT_EQ(dialog.filters.value(0), QStringLiteral("Models (*.x *.obj *.glb *.gltf)"));
    for (const QString& filter : dialog.filters) EXPECT_FALSE(HasJapanese(filter)) << filter.toStdString();

    // The part is named as the user typed it, in every language.
    EXPECT_EQ(UndoText(), U("Add part 右腕"));
}

TEST_F(EnglishPanels, FileMessagesNameTheFile) {
    const QString path = Path(QStringLiteral("walk.mod"));
    ASSERT_TRUE(SaveChoreography(&Cha, Cha.pTop, path, true));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, path + QStringLiteral(" was saved."));
    EXPECT_EQ(prompter.shown[0].caption, QStringLiteral("Information"));
}

}  // namespace
