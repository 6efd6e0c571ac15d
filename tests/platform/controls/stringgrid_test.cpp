#include "platform/controls/stringgrid.h"

#include "platform/controls/forms.h"
#include "tests/support/fixture.h"

#include <memory>

namespace velmora {
namespace {

class StringGridTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        test::VelmoraTest::SetUp();
        Form = std::make_unique<TForm>(nullptr);
        Grid = new TStringGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetColCount(2);
        Grid->SetRowCount(4);
        for (Integer r = 0; r < 4; ++r) Grid->SetCells(0, r, u"r" + String(1, Char(u'0' + r)));
    }
    void TearDown() override {
        Form.reset();
        test::VelmoraTest::TearDown();
    }
    std::unique_ptr<TForm> Form;
    TStringGrid* Grid = nullptr;
};

TEST_F(StringGridTest, CellsOutsideReadEmptyAndRefuseWrites) {
    EXPECT_EQ(Grid->GetCells(0, 2), u"r2");
    EXPECT_EQ(Grid->GetCells(1, 2), u"");
    EXPECT_EQ(Grid->GetCells(5, 1), u"");
    EXPECT_THROW(Grid->SetCells(2, 0, u"x"), EInvalidGridOperation);
    EXPECT_THROW(Grid->SetCells(0, -1, u"x"), EInvalidGridOperation);
}

TEST_F(StringGridTest, ShrinkingDropsTextsAndMovesCarryThem) {
    Grid->SetRowCount(2);
    Grid->SetRowCount(4);
    EXPECT_EQ(Grid->GetCells(0, 1), u"r1");
    EXPECT_EQ(Grid->GetCells(0, 3), u"");
    Grid->SetCells(0, 3, u"r3");
    Grid->MoveRow(1, 3);
    EXPECT_EQ(Grid->GetCells(0, 1), u"");
    EXPECT_EQ(Grid->GetCells(0, 2), u"r3");
    EXPECT_EQ(Grid->GetCells(0, 3), u"r1");
    Grid->SetCells(1, 0, u"b");
    Grid->MoveColumn(1, 0);
    EXPECT_EQ(Grid->GetCells(0, 0), u"b");
    EXPECT_EQ(Grid->GetCells(1, 0), u"r0");
}

} // namespace
} // namespace velmora
