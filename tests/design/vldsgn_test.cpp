/*
 * Exercises the mask library, an ini file of description=mask lines with separate sections for
 * picture and regex masks, and the modal picker that chooses, edits and deletes entries. A modal
 * call does not return until its form closes, so the tests queue their steps and answers before
 * the call that shows the form. On OK the picker copies the current row into MaskBox and Memo and
 * writes its changes to the ini file; on Cancel it does neither. The results are then read back
 * from the library's text.
 */
#include "design/kxedtpic.h"
#include "design/kxpicdb.h"
#include "design/vldsgn.h"

#include "edits/kxdbedit.h"
#include "platform/classes/registry.h"
#include "platform/controls/buttons.h"
#include "platform/controls/edit.h"
#include "platform/controls/memo.h"
#include "platform/controls/stringgrid.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/services.h"
#include "tests/design/designtest.h"

#include <memory>

namespace velmora {
namespace {

class MaskLibraryTest : public test::DesignTest {
protected:
    void SetUp() override {
        test::DesignTest::SetUp();
        Owner = std::make_unique<TForm>(nullptr);
        MaskBox = new TEdit(Owner.get());
        MaskBox->SetParent(Owner.get());
        Memo = new TMemo(Owner.get());
        Memo->SetParent(Owner.get());
    }
    void TearDown() override {
        // The form owns MaskBox and Memo, so this frees them too and leaves both pointers
        // unusable.
        Owner.reset();
        test::DesignTest::TearDown();
    }
    // Entries are written in the order given, and the picker shows them in that order from row 1.
    // A description is the key of its line, so giving one twice would replace the first mask.
    void Library(std::initializer_list<std::pair<String, String>> Lines) {
        for (const auto& [d, m] : Lines) IniPict()->WriteString(kxPictureMasksSection, d, m);
    }
    // Runs the picker with Steps done on it as it shows.
    Boolean Pick(std::function<void(TkxPictureDialog*)> Steps) {
        Responder.OnModalForm([Steps](TCustomForm* F) {
            auto* p = dynamic_cast<TkxPictureDialog*>(F);
            // Inside this lambda ASSERT_NE returns from the lambda only: with the wrong form the
            // steps are skipped, but the test itself goes on.
            ASSERT_NE(p, nullptr);
            Steps(p);
        });
        return kxPickLibraryMask(Owner.get(), kxPictureMasksSection, MaskBox, Memo);
    }
    // The entry editor, when it shows, takes these texts and closes with Result.
    void EditorAnswers(const String& Description, const String& Mask, TModalResult Result) {
        // Captures by value because the lambda runs later, when EditMask shows the editor, and by
        // then this function's parameters are gone.
        Responder.OnModalForm([=](TCustomForm* F) {
            auto* e = dynamic_cast<TkxEditMaskForm*>(F);
            ASSERT_NE(e, nullptr);
            e->Description->SetText(Description);
            e->MaskEdit->SetText(Mask);
            e->SetModalResult(Result);
        });
    }
    std::unique_ptr<TForm> Owner;
    TEdit* MaskBox = nullptr;
    TMemo* Memo = nullptr;
};

TEST_F(MaskLibraryTest, FileNameComesFromTheRegistryOrTheDefault) {
    EXPECT_TRUE(IniPict()->GetFileName().ends_with(u"/VelmoraMasks.ini"));
    // Drops the open ini object so that the next IniPict call builds a new one and picks up the
    // registry value; until then the first name stays in use.
    kxFreePictureIni();
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(u"\\Software\\Daskette\\VelmoraSydney", true));
        reg.WriteString(u"Masks IniFile", u"OurMasks.ini");
    }
    EXPECT_TRUE(IniPict()->GetFileName().ends_with(u"/OurMasks.ini"));
    IniPict()->WriteString(kxRegexMasksSection, u"Digits", u"^[0-9]+$");
    EXPECT_EQ(LibraryText(), "[Regex Masks]\nDigits=^[0-9]+$\n");
}

TEST_F(MaskLibraryTest, DescriptionsOfTheLastMatchingLineAndCleanedWrites) {
    Library({{u"Phone", u"(###)###-####"}, {u"Zip", u"#####"}, {u"Postal code", u"#####"}});
    // Zip and Postal code share this mask, and the later line wins.
    EXPECT_EQ(kxIniGetPictureDescription(u"#####"), u"Postal code");
    EXPECT_EQ(kxIniGetPictureDescription(u"(###)###-####"), u"Phone");
    // One # short of the Phone mask: the whole mask has to match, not just its start.
    EXPECT_EQ(kxIniGetPictureDescription(u"(###)###-###"), u"");
    // The mask exists only in the picture section, which the regex lookup does not read.
    EXPECT_EQ(kxIniGetRegexDescription(u"#####"), u"");

    String d = u"Date=\tshort\r\nform";
    String m = u"##/##\t/##\r\n";
    // In the description the equals sign, tab, carriage return and line feed each become one
    // space, which gives the double spaces below; an equals sign left in would end the key early.
    // In the mask the tab and line break are removed, not replaced.
    kxVerifyPictureKeyValue(d, m);
    EXPECT_EQ(d, u"Date  short  form");
    EXPECT_EQ(m, u"##/##/##");
    // Saving under an existing description changes that line in place; Postal code keeps its mask
    // although it was the same.
    kxSaveLibraryMask(kxPictureMasksSection, u"Zip", u"#####-####");
    EXPECT_EQ(Section(kxPictureMasksSection), "Phone=(###)###-####|Zip=#####-####|Postal code=#####|");
}

TEST_F(MaskLibraryTest, PickerChoosesTheRowAndCancelLeavesEverything) {
    Library({{u"Zip", u"#####"}, {u"Phone", u"(###)###-####"}, {u"Postal code", u"#####"}});
    MaskBox->SetText(u"#####");
    Memo->SetText(u"old");
    Integer currentAtShow = -1;
    EXPECT_TRUE(Pick([&](TkxPictureDialog* p) {
        currentAtShow = p->StringGrid1->GetRow();
        EXPECT_EQ(p->StringGrid1->GetCells(0, 0), u"Description");
        EXPECT_EQ(p->StringGrid1->GetFixedRows(), 1);
        p->StringGrid1->SetRow(2);
        p->SetModalResult(mrOk);
    }));
    // Row 0 is the heading, so the entries are rows 1 to 3. The mask ##### fits rows 1 and 3, and
    // the picker starts on the last match.
    EXPECT_EQ(currentAtShow, 3);
    EXPECT_EQ(MaskBox->GetText(), u"(###)###-####");
    EXPECT_EQ(Memo->GetText(), u"Phone");

    const std::string before = LibraryText();
    // Makes an edit and a confirmed deletion and then cancels. Both may touch only the grid, so
    // the file text and the mask chosen earlier must come out unchanged.
    EXPECT_FALSE(Pick([&](TkxPictureDialog* p) {
        EditorAnswers(u"Changed", u"000", mrOk);
        p->EditMask();
        EXPECT_TRUE(p->MaskChanged);
        // Queued before the click because the question is asked, and has to be answered, while
        // Click is still running.
        ScriptedDialogs().Answer(mrYes);
        p->BitBtn2->Click();
        p->SetModalResult(mrCancel);
    }));
    EXPECT_EQ(LibraryText(), before);
    EXPECT_EQ(MaskBox->GetText(), u"(###)###-####");
}

TEST_F(MaskLibraryTest, PickerEditsAndDeletionsAreWrittenOnOK) {
    Library({{u"Zip", u"#####"}, {u"Phone", u"(###)###-####"}});
    EXPECT_TRUE(Pick([&](TkxPictureDialog* p) {
        p->StringGrid1->SetRow(1);
        // The new texts are cleaned before they are stored: the equals sign becomes a space and
        // the trailing tab goes. The renamed entry takes the place of Zip, so no line with the old
        // key may remain.
        EditorAnswers(u"US zip=code", u"#####-####\t", mrOk);
        p->EditMask();
        p->StringGrid1->SetRow(2);
        EditorAnswers(u"ignored", u"ignored", mrCancel);
        p->EditMask();
        p->SetModalResult(mrOk);
    }));
    EXPECT_EQ(Section(kxPictureMasksSection), "US zip code=#####-####|Phone=(###)###-####|");

    // the user declines the first deletion and agrees to the second
    EXPECT_TRUE(Pick([&](TkxPictureDialog* p) {
        p->StringGrid1->SetRow(1);
        ScriptedDialogs().Answer(mrNo);
        p->BitBtn2->Click();
        // Saying no must leave the picker unmarked, as nothing has changed yet.
        EXPECT_FALSE(p->MaskChanged);
        ScriptedDialogs().Answer(mrYes);
        p->BitBtn2->Click();
        // The heading and two entries made three rows; deleting row 1 leaves two, and Phone moves
        // up into row 1.
        EXPECT_EQ(p->StringGrid1->GetRowCount(), 2);
        EXPECT_EQ(p->StringGrid1->GetCells(0, 1), u"Phone");
        p->SetModalResult(mrOk);
    }));
    EXPECT_EQ(ScriptedDialogs().Asked().back().Text, u"Are you sure you wish to delete this picture mask?");
    EXPECT_EQ(Section(kxPictureMasksSection), "Phone=(###)###-####|");
    EXPECT_EQ(MaskBox->GetText(), u"(###)###-####");
}

TEST_F(MaskLibraryTest, DeletingTheLastEntryLeavesAnEmptyRowAndNoEmptyLine) {
    Library({{u"Zip", u"#####"}});
    EXPECT_TRUE(Pick([&](TkxPictureDialog* p) {
        ScriptedDialogs().Answer(mrYes);
        p->BitBtn2->Click();
        // A grid with a fixed heading needs at least one ordinary row below it, so the last entry
        // is blanked instead of removed. That blank row must not be saved, or the file would get a
        // line with only an equals sign.
        EXPECT_EQ(p->StringGrid1->GetRowCount(), 2);
        EXPECT_EQ(p->StringGrid1->GetCells(0, 1), u"");
        EXPECT_EQ(p->StringGrid1->GetCells(1, 1), u"");
        p->SetModalResult(mrOk);
    }));
    EXPECT_EQ(Section(kxPictureMasksSection), "");
    EXPECT_EQ(LibraryText().find('='), std::string::npos);
}

TEST_F(MaskLibraryTest, EnterOrADoubleClickChoosesTheCurrentRow) {
    Library({{u"Zip", u"#####"}, {u"Phone", u"###-####"}});
    EXPECT_TRUE(Pick([](TkxPictureDialog* p) {
        p->StringGrid1->SetRow(2);
        Word key = VK_RETURN;
        p->OnKeyDown(p, key, TShiftState{});
        // The handler takes the key by reference and sets it to 0 to show that it has used it. The
        // steps set no modal result themselves, so Pick can return true only if the handler closed
        // the picker with OK.
        EXPECT_EQ(key, 0);
    }));
    EXPECT_EQ(MaskBox->GetText(), u"###-####");
    EXPECT_TRUE(Pick([](TkxPictureDialog* p) {
        p->StringGrid1->SetRow(1);
        p->StringGrid1->OnDblClick(p->StringGrid1);
    }));
    EXPECT_EQ(Memo->GetText(), u"Zip");
}

// Calls CloseQuery without showing the form. The modal result is set first because the blank check
// applies when closing with OK; a refusal asks exactly one message and leaves the editor usable
// for another try.
TEST_F(MaskLibraryTest, EntryEditorRefusesABlankDescription) {
    auto editor = std::make_unique<TkxEditMaskForm>(Owner.get());
    editor->MaskEdit->SetText(u"###");
    editor->SetModalResult(mrOk);
    EXPECT_FALSE(editor->CloseQuery());
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"Description cannot be blank");
    editor->Description->SetText(u"Code");
    EXPECT_TRUE(editor->CloseQuery());
    editor->SetModalResult(mrCancel);
    EXPECT_TRUE(editor->CloseQuery());
}

} // namespace
} // namespace velmora
