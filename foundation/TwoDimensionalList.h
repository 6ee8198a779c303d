#pragma once

// A table of T built as a list of columns, each column a List of T.
//
//   TwoDimensionalList<int> table;
//   table.InsertColumn(List<int>{1, 2}, false);   // one column, two rows
//   table.InsertRow(List<int>{3}, false);         // after the row cursor
//   int value = table.Get(0, 1);
//
// Columns() is the number of columns, Rows() the length of the first column,
// Count() = Rows() * Columns(). The table stays rectangular: every column
// has Rows() elements. The column cursor is the outer list's cursor; the row
// cursor is the cursor of every column, moved on all columns at once.
// Deleting rows and columns is not supported.
//
// Not synchronised: one thread uses a table at a time.

#include "foundation/Exception.h"
#include "foundation/List.h"

namespace kw {

template <class T>
class TwoDimensionalList : public List<List<T>> {
  using Base = List<List<T>>;

 public:
  TwoDimensionalList() = default;
  TwoDimensionalList* Clone() const override { return new TwoDimensionalList(*this); }

  // Both positions checked as list positions.
  T& Get(unsigned column, unsigned row) {
    this->CheckElement(column);
    this->data_[column].CheckElement(row);
    return this->data_[column][row];
  }
  const T& Get(unsigned column, unsigned row) const {
    return const_cast<TwoDimensionalList*>(this)->Get(column, row);
  }
  // A copy of column i.
  List<T> GetColumn(unsigned i) const {
    this->CheckElement(i);
    return this->data_[i];
  }
  // Element j of every column.
  List<T> GetRow(unsigned j) const {
    this->CheckElement(0);
    this->data_[0].CheckElement(j);
    List<T> row(Room{Columns()});
    for (const List<T>& column : *this) row.Append(column[j]);
    return row;
  }

  unsigned Columns() const { return this->count_; }
  unsigned Rows() const { return this->count_ == 0 ? 0 : this->data_[0].Count(); }
  unsigned Count() const { return Rows() * Columns(); }
  bool IsEmpty() const { return Count() == 0; }

  // Column cursor.
  void SetColumnPosition(unsigned column) { this->SetPosition(column); }
  unsigned GetColumnPosition() const { return this->GetPosition(); }
  void FirstColumn() { this->First(); }
  void LastColumn() { this->Last(); }
  void NextColumn() { this->Next(); }
  void PreviousColumn() { this->Previous(); }

  // Row cursor, moved on every column; steps follow the table's wrap setting.
  void SetRowPosition(unsigned row) {
    if (Columns() > 0) this->data_[0].SetPosition(row);
    for (List<T>& column : *this) column.SetPosition(row);
  }
  unsigned GetRowPosition() const { return Columns() == 0 ? 0 : this->data_[0].GetPosition(); }
  void FirstRow() { SetRowPosition(0); }
  void LastRow() { SetRowPosition(Rows() == 0 ? 0 : Rows() - 1); }
  void NextRow() { SetRowPosition(Base::StepTarget(GetRowPosition(), 1, Rows(), this->wraps_)); }
  void PreviousRow() {
    SetRowPosition(Base::StepTarget(GetRowPosition(), -1, Rows(), this->wraps_));
  }

  // Inserts values as a column after the column cursor. When the table is
  // not empty the values must match Rows() unless resize is true; then a
  // longer column first adds rows of T() at the end, and a shorter one is
  // padded with T().
  void InsertColumn(const List<T>& values, bool resize) {
    const unsigned rows = Rows();
    if (!IsEmpty() && values.Count() != rows && !resize) {
      throw IndexOutOfBoundsException(String(
          "Cannot insert into a TwoDimensionalList a column of different dimensions that the "
          "TwoDimensionalList's number of rows."));
    }
    List<T> column(values);
    if (Columns() > 0) {
      for (unsigned row = rows; row < column.Count(); ++row) AppendRow();
      while (column.Count() < rows) column.Append(T());
      if (column.Count() > 0) column.SetPosition(std::min(GetRowPosition(), column.LastIndex()));
    }
    this->Insert(Base(column), LIST_INSERT_AFTER);
  }

  // Inserts values as a row after the row cursor, value i into column i.
  // The values must match Columns() unless resize is true or the table is
  // empty; then a longer row first adds columns of T() at the end, and a
  // shorter one is padded with T().
  void InsertRow(const List<T>& values, bool resize) {
    if (!IsEmpty() && values.Count() != Columns() && !resize) {
      throw IndexOutOfBoundsException(String(
          "Cannot insert into a TwoDimensionalList a row of dimensions that are different from "
          "the TwoDimensionalList's number of columns."));
    }
    while (Columns() < values.Count()) AppendColumn();
    for (unsigned i = 0; i < Columns(); ++i) {
      this->data_[i].Insert(List<T>(i < values.Count() ? values[i] : T()), LIST_INSERT_AFTER);
    }
  }

  [[noreturn]] void DeleteColumn() {
    throw NotImplementedException(
        String("Deleting columns from TwoDimensionalLists is not yet supported."));
  }
  [[noreturn]] void DeleteRow() {
    throw NotImplementedException(
        String("Deleting rows from TwoDimensionalLists is not yet supported."));
  }

 private:
  void AppendRow() {
    for (List<T>& column : *this) column.Append(T());
  }
  // A column of Rows() default values at the end, its cursor on the row cursor.
  void AppendColumn() {
    List<T> column(Room{Rows()});
    for (unsigned row = 0; row < Rows(); ++row) column.Append(T());
    if (column.Count() > 0) column.SetPosition(GetRowPosition());
    this->Append(std::move(column));
  }
};

}  // namespace kw
