/*
 * Tests TwoDimensionalList, a table held as equal-length columns. It has a cursor over columns and
 * a row position that every column follows. An insert goes after the current column or row and
 * moves the cursor onto the new one. A length mismatch throws unless the resize flag is set; with
 * the flag, the shorter side is padded with zeros. The fixture builds a 3-column, 2-row table
 * column by column before each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "foundation/Exception.h"
#include "foundation/TwoDimensionalList.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Expected texts for inserting a column whose length is not Rows(), and a row whose length is not
// Columns().
const char* const kColumnMismatch =
    "IndexOutOfBoundsException  -  Cannot insert into a TwoDimensionalList a column of different "
    "dimensions that the TwoDimensionalList's number of rows.";
const char* const kRowMismatch =
    "IndexOutOfBoundsException  -  Cannot insert into a TwoDimensionalList a row of dimensions "
    "that are different from the TwoDimensionalList's number of columns.";

// A 3-column, 2-row table:   1 3 5
//                            2 4 6
class TwoDimensionalListTest : public testing::Test {
 protected:
  void SetUp() override {
    table.InsertColumn(List<int>{1, 2}, false);
    table.InsertColumn(List<int>{3, 4}, false);
    table.InsertColumn(List<int>{5, 6}, false);
  }

  // Every column as one list, column after column.
  List<int> Cells() const {
    List<int> cells;
    // Concatenating the columns in order gives 1 2 3 4 5 6 for the fixture table.
    for (unsigned column = 0; column < table.Columns(); ++column) cells += table.GetColumn(column);
    return cells;
  }

  TwoDimensionalList<int> table;
};

TEST_F(TwoDimensionalListTest, DimensionsAndAccess) {
  EXPECT_EQ(table.Columns(), 3u);
  EXPECT_EQ(table.Rows(), 2u);
  EXPECT_EQ(table.Count(), 6u);
  EXPECT_FALSE(table.IsEmpty());
  // Get takes the column first and then the row, so Get(1, 0) is the top of the middle column, 3.
  // It returns a reference, so assigning through it writes into the table.
  EXPECT_EQ(table.Get(1, 0), 3);
  EXPECT_EQ(table.GetColumn(2), (List<int>{5, 6}));
  EXPECT_EQ(table.GetRow(1), (List<int>{2, 4, 6}));
  table.Get(0, 1) = 9;
  EXPECT_EQ(table.GetRow(1), (List<int>{9, 4, 6}));
}

TEST_F(TwoDimensionalListTest, AccessOutsideTheTableFails) {
  EXPECT_EQ(FailureOf([&] { table.Get(3, 0); }),
            "IndexOutOfBoundsException  -  Position out of object list bounds.");
  EXPECT_EQ(FailureOf([&] { table.Get(0, 2); }),
            "IndexOutOfBoundsException  -  Position out of object list bounds.");
  EXPECT_EQ(FailureOf([&] { table.GetRow(2); }),
            "IndexOutOfBoundsException  -  Position out of object list bounds.");
  TwoDimensionalList<int> empty;
  // An empty table reports the same bounds failure, with an added note that the list is empty.
  EXPECT_EQ(FailureOf([&] { empty.Get(0, 0); }),
            "IndexOutOfBoundsException  -  Position out of object list bounds. List is Empty.");
  EXPECT_EQ(FailureOf([&] { empty.GetRow(0); }),
            "IndexOutOfBoundsException  -  Position out of object list bounds. List is Empty.");
}

TEST_F(TwoDimensionalListTest, ColumnsGoAfterTheColumnCursor) {
  // With the cursor on column 0, the new column lands at index 1 and pushes 3 and 5 to the right.
  // The cursor moves onto the new column.
  table.SetColumnPosition(0);
  table.InsertColumn(List<int>{7, 8}, false);
  EXPECT_EQ(table.GetRow(0), (List<int>{1, 7, 3, 5}));
  EXPECT_EQ(table.GetColumnPosition(), 1u);
}

TEST_F(TwoDimensionalListTest, RowsGoAfterTheRowCursor) {
  table.FirstRow();
  table.InsertRow(List<int>{7, 8, 9}, false);
  EXPECT_EQ(table.Rows(), 3u);
  EXPECT_EQ(table.GetRow(1), (List<int>{7, 8, 9}));
  EXPECT_EQ(table.GetRow(2), (List<int>{2, 4, 6}));
  EXPECT_EQ(table.GetRowPosition(), 1u);
  // After the earlier insert there are three rows, so LastRow selects row 2 and the next row goes
  // to the end as row 3.
  table.LastRow();
  table.InsertRow(List<int>{0, 0, 0}, false);
  EXPECT_EQ(table.GetRow(3), (List<int>{0, 0, 0}));
}

TEST_F(TwoDimensionalListTest, MismatchedInsertsFailWithoutResize) {
  // The snapshot of every cell shows that a rejected insert leaves no partial column or row
  // behind.
  const List<int> before = Cells();
  EXPECT_EQ(FailureOf([&] { table.InsertColumn(List<int>{1, 2, 3}, false); }), kColumnMismatch);
  EXPECT_EQ(FailureOf([&] { table.InsertColumn(List<int>{1}, false); }), kColumnMismatch);
  EXPECT_EQ(FailureOf([&] { table.InsertRow(List<int>{1, 2}, false); }), kRowMismatch);
  EXPECT_EQ(FailureOf([&] { table.InsertRow(List<int>{1, 2, 3, 4}, false); }), kRowMismatch);
  EXPECT_EQ(Cells(), before);
  EXPECT_EQ(table.Columns(), 3u);
}

TEST_F(TwoDimensionalListTest, ResizeKeepsTheTableRectangular) {
  // Trace: at the last column, a 3-long column grows the table to 3 rows and pads every older
  // column with 0, so the new row 2 reads 0 0 0 9. The padded {1} then follows at column 4.
  table.LastColumn();
  table.InsertColumn(List<int>{7, 8, 9}, true);  // adds a row at the end
  EXPECT_EQ(table.Rows(), 3u);
  EXPECT_EQ(table.GetRow(2), (List<int>{0, 0, 0, 9}));
  table.InsertColumn(List<int>{1}, true);  // padded
  EXPECT_EQ(table.GetColumn(4), (List<int>{1, 0, 0}));
  table.LastRow();
  // Row 2 is the last of three rows. A 6-long row against 5 columns adds column 5, with zeros
  // above the new row 3. The padded {1} then becomes row 4.
  table.InsertRow(List<int>{1, 2, 3, 4, 5, 6}, true);  // adds a column at the end
  EXPECT_EQ(table.Columns(), 6u);
  EXPECT_EQ(table.GetColumn(5), (List<int>{0, 0, 0, 6}));
  table.InsertRow(List<int>{1}, true);  // padded
  EXPECT_EQ(table.GetRow(4), (List<int>{1, 0, 0, 0, 0, 0}));
  // After the four resizing inserts, every column must still hold exactly Rows() entries.
  for (unsigned column = 0; column < table.Columns(); ++column) {
    EXPECT_EQ(table.GetColumn(column).Count(), table.Rows());
  }
}

TEST(TwoDimensionalListEmptyTest, RowsBuildAnEmptyTable) {
  TwoDimensionalList<int> table;
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_EQ(table.Rows(), 0u);
  // The first row inserted into an empty table sets the column count to its length.
  table.InsertRow(List<int>{1, 2}, false);
  table.InsertRow(List<int>{3, 4}, false);
  EXPECT_EQ(table.Columns(), 2u);
  EXPECT_EQ(table.GetRow(0), (List<int>{1, 2}));
  EXPECT_EQ(table.GetRow(1), (List<int>{3, 4}));
}

TEST_F(TwoDimensionalListTest, RowCursorMovesOnEveryColumn) {
  // Moving the row position moves it in every column. Current, the list under the column cursor,
  // reports row 1 whichever column is selected.
  table.LastRow();
  EXPECT_EQ(table.GetRowPosition(), 1u);
  for (unsigned column = 0; column < 3; ++column) {
    table.SetColumnPosition(column);
    EXPECT_EQ(table.Current().GetPosition(), 1u);
  }
  EXPECT_EQ(FailureOf([&] { table.NextRow(); }),
            "IndexOutOfBoundsException  -  Step is beyond list boundaries.");
  // With wrapping on, stepping past the last row goes to row 0, and stepping back from row 0 goes
  // to the last row.
  table.SetWrap(true);
  table.NextRow();
  EXPECT_EQ(table.GetRowPosition(), 0u);
  table.PreviousRow();
  EXPECT_EQ(table.GetRowPosition(), 1u);
  // A rejected SetRowPosition leaves the row position where it was.
  EXPECT_EQ(FailureOf([&] { table.SetRowPosition(2); }),
            "IndexOutOfBoundsException  -  Position out of object list bounds.");
  EXPECT_EQ(table.GetRowPosition(), 1u);
}

TEST_F(TwoDimensionalListTest, DeletingIsNotSupported) {
  // Both delete calls throw and leave all six cells in place.
  EXPECT_EQ(FailureOf([&] { table.DeleteColumn(); }),
            "NotImplementedException  -  Deleting columns from TwoDimensionalLists is not yet "
            "supported.");
  EXPECT_EQ(FailureOf([&] { table.DeleteRow(); }),
            "NotImplementedException  -  Deleting rows from TwoDimensionalLists is not yet "
            "supported.");
  EXPECT_EQ(table.Count(), 6u);
}

TEST_F(TwoDimensionalListTest, CloneAndCopyAreDeep) {
  // Clone copies the cells, so writing 42 into the copy leaves the original's 1 in place.
  std::unique_ptr<TwoDimensionalList<int>> copy(table.Clone());
  copy->Get(0, 0) = 42;
  EXPECT_EQ(table.Get(0, 0), 1);
  EXPECT_EQ(copy->GetRow(1), table.GetRow(1));
}

}  // namespace
}  // namespace kw
