/*
 * Exercises data-bound controls end to end: a form owns a small dataset and a data source, and a
 * memo or image is pointed at one field through them. Moving the dataset's cursor must refresh the
 * control, while typing must first put the dataset into edit state and reach the field on CM_EXIT.
 */
#include "platform/data/dbctrls.h"

#include "platform/controls/forms.h"
#include "platform/data/clientdataset.h"
#include "platform/data/field.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"
#include "platform/windows/messages.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"

#include <memory>

namespace velmora {
namespace {

class DBControlsTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form = ShowForm();
        Data = test::BuildDataSet(Form, {{u"ID:Integer", u"Notes:Memo", u"Logo:Graphic"},
                                         {u"1", u"first note", u""},
                                         {u"2", u"second note", u""}});
        Source = new TDataSource(Form);
        Source->SetDataSet(Data);
    }
    void TearDown() override {
        // Goes before the base teardown and takes the components created with the form as owner
        // along.
        delete Form;
        ControlsTest::TearDown();
    }
    TForm* Form = nullptr;
    TClientDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
};

TEST_F(DBControlsTest, AMemoShowsItsFieldAndWritesTypingBackOnLeaving) {
    auto* memo = new TDBMemo(Form);
    memo->SetParent(Form);
    memo->SetDataSource(Source);
    memo->SetDataField(u"Notes");
    EXPECT_EQ(memo->GetText(), u"first note");
    Data->Next();
    EXPECT_EQ(memo->GetText(), u"second note");
    memo->SetFocus();
    // Selecting everything makes the typed text replace the note instead of joining it.
    memo->SelectAll();
    TypeText(u"typed");
    EXPECT_EQ(Data->GetState(), dsEdit);
    memo->Perform(CM_EXIT, 0, 0);
    EXPECT_EQ(Data->FieldByName(u"Notes")->GetAsString(), u"typed");
    Data->Post();
    // A read-only field refuses typing.
    Data->FieldByName(u"Notes")->SetReadOnly(true);
    TypeText(u"x");
    EXPECT_EQ(memo->GetText(), u"typed");
}

TEST_F(DBControlsTest, AnImageShowsAPictureFieldAndNothingForOtherContent) {
    auto* image = new TDBImage(Form);
    image->SetParent(Form);
    TBitmap picture;
    // Unequal sides, so a swapped width and height would show.
    picture.SetSize(7, 5);
    TMemoryStream stream;
    picture.SaveToStream(&stream);
    Data->Edit();
    // Saving left the position at the end of the stream; loading has to start at 0.
    stream.SetPosition(0);
    static_cast<TBlobField*>(Data->FieldByName(u"Logo"))->LoadFromStream(&stream);
    Data->Post();
    image->SetDataSource(Source);
    image->SetDataField(u"Logo");
    EXPECT_EQ(image->GetPicture()->GetWidth(), 7);
    EXPECT_EQ(image->GetPicture()->GetHeight(), 5);
    Data->Edit();
    Data->FieldByName(u"Logo")->SetAsString(u"no picture");
    EXPECT_EQ(image->GetPicture()->GetGraphic(), nullptr);
    // Drops the text, so the second record's empty Logo is a separate case.
    Data->Cancel();
    Data->Next();
    EXPECT_EQ(image->GetPicture()->GetGraphic(), nullptr);
}

} // namespace
} // namespace velmora
