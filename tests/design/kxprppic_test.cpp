/*
 * Checks the windows in which picture masks and regular expressions are designed, tested, chosen
 * and saved. A kxPrpEdit routine copies the settings of an edit or mask object into a window, the
 * steps queued with OnWindow act on that window and set its modal result, and the routine writes
 * the values back on OK and returns whether it did. Some steps open a second window, so they queue
 * its steps just before the click that shows it. Saved masks are kept in sections of the store
 * behind IniPict, which also supplies the descriptions shown beside a mask.
 */
#include "design/kxpiced2.h"
#include "design/kxprppic.h"
#include "design/kxprprx.h"
#include "design/kxrgxed2.h"

#include "design/kxedtpic.h"
#include "design/kxpicdb.h"
#include "edits/kxdbedit.h"
#include "edits/kxdotdot.h"
#include "foundation/kxintl.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/label.h"
#include "platform/controls/memo.h"
#include "platform/controls/panels.h"
#include "platform/controls/stringgrid.h"
#include "platform/data/datalink.h"
#include "platform/rtl/unicode.h"
#include "tests/design/designfixtures.h"
#include "tests/design/designtest.h"

#include <memory>

namespace velmora {
namespace {

class MaskEditorsTest : public test::DesignTest {
protected:
    // Edit is owned by the form and has neither data source nor mask, so each test sets up just
    // what it needs.
    void SetUp() override {
        test::DesignTest::SetUp();
        Form = ShowForm();
        Edit = new TkxDBEdit(Form);
        Edit->SetParent(Form);
    }
    // Deleting the form frees Edit and the other components that a test created on it.
    void TearDown() override {
        delete Form;
        test::DesignTest::TearDown();
    }
    // Queues the steps for the next modal window and fails if that window is not an F. It may be
    // called from within running steps, which is how a window opened from another window gets its
    // answers.
    template <class F>
    void OnWindow(std::function<void(F*)> Steps) {
        Responder.OnModalForm([Steps](TCustomForm* W) {
            auto* f = dynamic_cast<F*>(W);
            ASSERT_NE(f, nullptr) << "another window showed";
            Steps(f);
        });
    }
    // Takes the common base form, so it reads the status line of the picture window and the regex
    // window alike.
    static String StatusOf(TkxMaskDesignForm* W) { return W->Status->GetCaption(); }
    TForm* Form = nullptr;
    TkxDBEdit* Edit = nullptr;
};

TEST_F(MaskEditorsTest, PictureWindowVerifiesAndTestsWithThePictureEngine) {
    Edit->GetPicture()->SetPictureMask(u"###-####");
    // Auto fill is on by default, so switching it off shows that the window reads the setting from
    // the edit.
    Edit->GetPicture()->SetAutoFill(false);
    OnWindow<TkxEditPictureForm>([](TkxEditPictureForm* w) {
        EXPECT_EQ(w->GetCaption(), u"Design Picture Mask");
        EXPECT_EQ(w->NewPicture->GetText(), u"###-####");
        EXPECT_FALSE(w->AutoFill->GetChecked());
        // Verified is the status after checking the mask, Tested the status after checking the
        // sample. The value 555 stops short of ###-#### and is refused, but an empty sample
        // passes. The masks [# and {# leave a bracket open and are reported as bad syntax.
        struct {
            const char16_t* Mask;
            const char16_t* Sample;
            const char16_t* Verified;
            const char16_t* Tested;
        } cases[] = {
            {u"###-####", u"555-1234", u"Picture is valid", u"Value is valid"},
            {u"###-####", u"555", u"Picture is valid", u"Picture does not accept value"},
            {u"###-####", u"", u"Picture is valid", u"Value is valid"},
            {u"&&##", u"ab12", u"Picture is valid", u"Value is valid"},
            {u"[#", u"1", u"Invalid Picture Syntax", u"Value is valid"},
            {u"{#", u"", u"Invalid Picture Syntax", u"Value is valid"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(StringToUtf8(c.Mask) + " / " + StringToUtf8(c.Sample));
            w->NewPicture->SetText(c.Mask);
            // Button1 checks the mask alone; Button3 below checks the sample against it. Both
            // report in the same status line, so it has to be read between the two clicks.
            w->Button1->Click();
            EXPECT_EQ(StatusOf(w), c.Verified);
            w->kxPictureEdit1->SetText(c.Sample);
            w->Button3->Click();
            // The value result is compared just for masks that passed the syntax check.
            if (String(c.Verified) == u"Picture is valid") {
                EXPECT_EQ(StatusOf(w), c.Tested);
            }
        }
        // This last mask differs from the ones in the table, so the values found in the edit
        // afterwards must have been written by OK.
        w->NewPicture->SetText(u"(###)###-####");
        w->AutoFill->SetChecked(true);
        w->SetModalResult(mrOk);
    });
    EXPECT_TRUE(kxPrpEdit_PictureMask(Edit));
    EXPECT_EQ(Edit->GetPicture()->GetPictureMask(), u"(###)###-####");
    EXPECT_TRUE(Edit->GetPicture()->GetAutoFill());
}

TEST_F(MaskEditorsTest, RegexWindowVerifiesAndTestsWithPcre) {
    Edit->GetRegexMask()->SetMask(u"^[A-Z]{2}[0-9]+$");
    // These two change the settings shared by the whole application. The window must show its own
    // texts regardless, and must not reset the shared ones, which the end of the test confirms.
    kxInternational->SetBtnOKCaption(u"Accept");
    kxInternational->SetOKCancelBitmapped(false);
    OnWindow<TkxEditRegexForm>([](TkxEditRegexForm* w) {
        EXPECT_EQ(w->NewPicture->GetText(), u"^[A-Z]{2}[0-9]+$");
        // In the regex window the AutoFill box stands for case sensitivity, as the value written
        // back on OK shows.
        EXPECT_TRUE(w->AutoFill->GetChecked());
        EXPECT_FALSE(w->kxIntl1->GetConnected());
        EXPECT_EQ(w->kxIntl1->GetBtnOKCaption(), u"&OK");
        // With case sensitivity on, ab12 fails against [A-Z]{2}, and with it off the same value
        // passes. An empty value passes even where the expression asks for three digits. The last
        // row has an unclosed group, so it has no value result and holds a null instead.
        struct {
            const char16_t* Regex;
            Boolean CaseSensitive;
            const char16_t* Sample;
            const char16_t* Verified;
            const char16_t* Tested;
        } cases[] = {
            {u"^[A-Z]{2}[0-9]+$", true, u"AB12", u"Regular Expression is valid", u"Value is valid"},
            {u"^[A-Z]{2}[0-9]+$", true, u"ab12", u"Regular Expression is valid",
             u"Regular Expression does not accept value"},
            {u"^[A-Z]{2}[0-9]+$", false, u"ab12", u"Regular Expression is valid", u"Value is valid"},
            {u"^[0-9]{3}$", true, u"", u"Regular Expression is valid", u"Value is valid"},
            {u"^([0-9]+$", true, u"1", u"Invalid Regular Expression Syntax", nullptr},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(StringToUtf8(c.Regex) + " / " + StringToUtf8(c.Sample));
            w->NewPicture->SetText(c.Regex);
            w->AutoFill->SetChecked(c.CaseSensitive);
            w->Button1->Click();
            EXPECT_EQ(StatusOf(w), c.Verified);
            // Must come before the sample is tested, because the comparison below would otherwise
            // be made with a null text.
            if (!c.Tested) continue;
            w->kxPictureEdit1->SetText(c.Sample);
            w->Button3->Click();
            EXPECT_EQ(StatusOf(w), c.Tested);
        }
        w->NewPicture->SetText(u"^[0-9]+$");
        w->AutoFill->SetChecked(false);
        w->SetModalResult(mrOk);
    });
    EXPECT_TRUE(kxPrpEdit_RegexMask(Edit));
    EXPECT_EQ(Edit->GetRegexMask()->GetMask(), u"^[0-9]+$");
    EXPECT_FALSE(Edit->GetRegexMask()->GetCaseSensitive());
    // the window leaves the application's texts and options alone
    EXPECT_EQ(kxInternational->GetBtnOKCaption(), u"Accept");
    EXPECT_FALSE(kxInternational->GetOKCancelBitmapped());
}

// Follows one mask through the design window: restored, replaced from the library, then saved
// under a new name. The window itself is cancelled at the end, which must leave the edit alone but
// not undo the saving.
TEST_F(MaskEditorsTest, RestoreLibraryPickAndSaveMask) {
    IniPict()->WriteString(kxPictureMasksSection, u"Phone", u"###-####");
    IniPict()->WriteString(kxPictureMasksSection, u"Zip", u"#####");
    Edit->GetPicture()->SetPictureMask(u"###-####");
    OnWindow<TkxEditPictureForm>([this](TkxEditPictureForm* w) {
        // The edit stores no description; Phone is found by looking up the mask text among the
        // saved masks.
        EXPECT_EQ(w->PictureDescription->GetText(), u"Phone");
        w->NewPicture->SetText(u"#####");
        w->AutoFill->SetChecked(false);
        // Brings back mask, auto fill and description together, as they were when the window
        // opened.
        w->RestoreOriginal();
        EXPECT_EQ(w->NewPicture->GetText(), u"###-####");
        EXPECT_TRUE(w->AutoFill->GetChecked());
        EXPECT_EQ(w->PictureDescription->GetText(), u"Phone");

        // the mask box's button: the picker on the picture section
        w->kxPictureEdit1->SetText(u"123");
        OnWindow<TkxPictureDialog>([](TkxPictureDialog* p) {
            // The picker opens on the row of the mask in use: Phone is row 1 and Zip row 2.
            EXPECT_EQ(p->StringGrid1->GetRow(), 1);
            p->StringGrid1->SetRow(2);
            p->SetModalResult(mrOk);
        });
        // Calls the button's event directly, and it returns after the picker has closed. Picking a
        // mask also empties the test box, which is why 123 was typed there before.
        w->NewPicture->OnCustomDlg(w->NewPicture);
        EXPECT_EQ(w->NewPicture->GetText(), u"#####");
        EXPECT_EQ(w->PictureDescription->GetText(), u"Zip");
        EXPECT_EQ(w->kxPictureEdit1->GetText(), u"");

        // Save Mask: the entry editor, then the library
        OnWindow<TkxEditMaskForm>([](TkxEditMaskForm* e) {
            EXPECT_EQ(e->Description->GetText(), u"Zip");
            EXPECT_EQ(e->MaskEdit->GetText(), u"#####");
            // An equals sign separates name and value in the stored section, so it cannot stay in
            // a description: Zip=5 is saved as Zip 5. The tab at the end of the mask is dropped as
            // well.
            e->Description->SetText(u"Zip=5");
            e->MaskEdit->SetText(u"#####\t");
            e->SetModalResult(mrOk);
        });
        w->Button4->Click();
        w->SetModalResult(mrCancel);
    });
    EXPECT_FALSE(kxPrpEdit_PictureMask(Edit));
    EXPECT_EQ(Edit->GetPicture()->GetPictureMask(), u"###-####");
    // The new entry joins the old ones, and Zip keeps its place because the description was
    // changed before saving.
    EXPECT_EQ(Section(kxPictureMasksSection), "Phone=###-####|Zip=#####|Zip 5=#####|");
}

// These routines take the mask object instead of an edit. Whatever the window has no box for must
// come through an OK unchanged: the permission to leave with an invalid value for a picture, the
// error message for an expression.
TEST_F(MaskEditorsTest, ObjectRoutinesKeepWhatTheWindowDoesNotShow) {
    TkxDBPicture picture(nullptr);
    picture.SetPictureMask(u"##");
    picture.SetAutoFill(false);
    picture.SetAllowInvalidExit(true);
    OnWindow<TkxEditPictureForm>([](TkxEditPictureForm* w) {
        EXPECT_EQ(w->NewPicture->GetText(), u"##");
        w->NewPicture->SetText(u"###");
        w->SetModalResult(mrCancel);
    });
    // Cancel must leave the object untouched although the text in the window was changed.
    EXPECT_FALSE(kxPrpEdit_PictureMask3(&picture, Form));
    EXPECT_EQ(picture.GetPictureMask(), u"##");
    OnWindow<TkxEditPictureForm>([](TkxEditPictureForm* w) {
        w->NewPicture->SetText(u"###");
        w->AutoFill->SetChecked(true);
        w->SetModalResult(mrOk);
    });
    EXPECT_TRUE(kxPrpEdit_PictureMask3(&picture, Form));
    EXPECT_EQ(picture.GetPictureMask(), u"###");
    EXPECT_TRUE(picture.GetAutoFill());
    EXPECT_TRUE(picture.GetAllowInvalidExit());

    TkxRegexMask regex(nullptr);
    regex.SetMask(u"^a$");
    regex.SetErrorMessage(u"Only a");
    OnWindow<TkxEditRegexForm>([](TkxEditRegexForm* w) {
        w->NewPicture->SetText(u"^b$");
        w->SetModalResult(mrOk);
    });
    EXPECT_TRUE(kxPrpEdit_RegexMask3(&regex, Form));
    EXPECT_EQ(regex.GetMask(), u"^b$");
    EXPECT_EQ(regex.GetErrorMessage(), u"Only a");
    // The single component left is Edit from SetUp.
    EXPECT_EQ(Form->GetComponentCount(), 1); // the hidden edits are gone
}

TEST_F(MaskEditorsTest, GeneralRoutineUsesThePublishedMaskOfAnyEdit) {
    // This edit has no picture object, just the properties PictureMask and PictureMaskAutoFill,
    // and the general routine reads and writes those.
    auto* search = new test::TPictureEdit(Form);
    search->SetParent(Form);
    search->PictureMask = u"##";
    OnWindow<TkxEditPictureForm>([](TkxEditPictureForm* w) {
        EXPECT_EQ(w->NewPicture->GetText(), u"##");
        EXPECT_FALSE(w->AutoFill->GetChecked());
        w->NewPicture->SetText(u"&&");
        w->AutoFill->SetChecked(true);
        w->SetModalResult(mrOk);
    });
    EXPECT_TRUE(kxPrpEdit_PictureMaskGen(search));
    EXPECT_EQ(search->PictureMask, u"&&");
    EXPECT_TRUE(search->PictureMaskAutoFill);
}

// There are two levels here: OK in the design window changes just the boxes of the selection
// dialog, and the dialog's own OK then writes them to the edit.
TEST_F(MaskEditorsTest, PictureSelectionDialogShowsAndWritesAllSettings) {
    Edit->GetPicture()->SetPictureMask(u"##");
    Edit->GetPicture()->SetAllowInvalidExit(true);
    Edit->SetUsePictureMask(true);
    OnWindow<TkxEditPictureMaskdlg>([this](TkxEditPictureMaskdlg* d) {
        EXPECT_EQ(d->PictureMaskEdit->GetText(), u"##");
        EXPECT_TRUE(d->AllowInvalidCheckbox->GetChecked());
        EXPECT_TRUE(d->AllowInvalidCheckbox->GetEnabled());
        EXPECT_TRUE(d->UsePictureMask->GetChecked());
        // De&sign Mask: the design window on the values shown
        OnWindow<TkxEditPictureForm>([](TkxEditPictureForm* w) {
            EXPECT_EQ(w->NewPicture->GetText(), u"##");
            w->NewPicture->SetText(u"#-#");
            w->AutoFill->SetChecked(false);
            w->SetModalResult(mrOk);
        });
        // Returns after the design window has closed, so the boxes below already hold its result.
        d->DesignMaskButton->Click();
        EXPECT_EQ(d->PictureMaskEdit->GetText(), u"#-#");
        EXPECT_FALSE(d->AutoFillCheckbox->GetChecked());
        d->UsePictureMask->SetChecked(false);
        d->SetModalResult(mrOk);
    });
    EXPECT_TRUE(kxPrpEdit_PictureMask2(Edit));
    EXPECT_EQ(Edit->GetPicture()->GetPictureMask(), u"#-#");
    EXPECT_FALSE(Edit->GetPicture()->GetAutoFill());
    EXPECT_TRUE(Edit->GetPicture()->GetAllowInvalidExit());
    EXPECT_FALSE(Edit->GetUsePictureMask());
}

TEST_F(MaskEditorsTest, PictureSelectionDialogOnATableWithItsOwnPicture) {
    auto* table = test::BuildTable(Form, {u"Zip:String", u"City:String"});
    // The table itself supplies a picture for Zip and none for City.
    table->OwnPictures[u"Zip"] = u"#####";
    auto* source = new TDataSource(Form);
    source->SetDataSet(table);
    Edit->SetDataSource(source);
    for (const char16_t* field : {u"Zip", u"City"}) {
        SCOPED_TRACE(StringToUtf8(field));
        Edit->SetDataField(field);
        // A mask that comes from the table cannot be changed here, so for Zip the mask box, its
        // button and the design button are off and the label tells where the mask is from.
        const Boolean own = String(field) == u"Zip";
        OnWindow<TkxEditPictureMaskdlg>([own](TkxEditPictureMaskdlg* d) {
            EXPECT_EQ(d->PictureMaskEdit->GetEnabled(), !own);
            EXPECT_EQ(d->PictureMaskEdit->GetShowButton(), !own);
            EXPECT_EQ(d->DesignMaskButton->GetEnabled(), !own);
            EXPECT_EQ(d->PictureMaskLabel->GetCaption(),
                      own ? u"&Picture Mask (From Paradox Table)" : u"&Picture Mask");
            EXPECT_FALSE(d->AllowInvalidCheckbox->GetChecked());
            // Off for both fields, so it does not follow the table's picture; the edit in the test
            // before, with a mask and no data source, has it enabled.
            EXPECT_FALSE(d->AllowInvalidCheckbox->GetEnabled());
            d->SetModalResult(mrCancel);
        });
        EXPECT_FALSE(kxPrpEdit_PictureMask2(Edit));
    }
}

TEST_F(MaskEditorsTest, RegexSelectionDialogWritesMaskCaseAndMessage) {
    IniPict()->WriteString(kxRegexMasksSection, u"Digits", u"^[0-9]+$");
    Edit->GetRegexMask()->SetMask(u"^[0-9]+$");
    Edit->GetRegexMask()->SetErrorMessage(u"Digits only");
    OnWindow<TkxEditRegexMaskdlg>([](TkxEditRegexMaskdlg* d) {
        EXPECT_EQ(d->RegexMaskEdit->GetText(), u"^[0-9]+$");
        // Looked up by the expression's text in the regex section, as the design window does for
        // pictures.
        EXPECT_EQ(d->RegexDescription->GetText(), u"Digits");
        EXPECT_EQ(d->RegexErrorMsgEdit->GetText(), u"Digits only");
        EXPECT_TRUE(d->CaseSensitiveCheckbox->GetChecked());
        d->RegexMaskEdit->SetText(u"^[a-z]+$");
        d->CaseSensitiveCheckbox->SetChecked(false);
        // Unlike the design window, this dialog has a box for the error message, so OK replaces it
        // here.
        d->RegexErrorMsgEdit->SetText(u"Letters only");
        d->SetModalResult(mrOk);
    });
    EXPECT_TRUE(kxPrpEdit_RegexMask2(Edit));
    EXPECT_EQ(Edit->GetRegexMask()->GetMask(), u"^[a-z]+$");
    EXPECT_FALSE(Edit->GetRegexMask()->GetCaseSensitive());
    EXPECT_EQ(Edit->GetRegexMask()->GetErrorMessage(), u"Letters only");
}

} // namespace
} // namespace velmora
