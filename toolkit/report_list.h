// A list in report view that holds no rows itself (owner data): the control asks for the text of each
// cell it shows, so thousands of rows cost nothing until they are seen.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/graphics.h"
#include "toolkit/hover_tip.h"
#include "toolkit/label.h"
#include "toolkit/window.h"

namespace tq8::ui {

struct ReportColumn {
  std::string header;          // UTF-8
  int width = 50;              // 96-dpi pixels
  Align align = Align::kLeft;  // the first column is always left-aligned
};

struct ReportListArgs {
  Rect bounds{};
  std::vector<ReportColumn> columns{};
  bool gridLines = true;
  bool fullRowSelect = true;
  COLORREF background = RGB(255, 255, 255);
  std::optional<FontDesc> font{};  // font and text colour; default the parent's font
};

class ReportList : public Control {
 public:
  // The text of one cell; called only for cells the control needs.
  using CellSource = std::function<std::wstring(int row, int column)>;

  void Create(Container& parent, const ReportListArgs& args);

  void SetCellSource(CellSource source) { source_ = std::move(source); }
  // The rows are the source's rows 0 .. count-1; the list is redrawn.
  void SetRowCount(int count);
  void Clear() { SetRowCount(0); }
  int RowCount() const;
  int ColumnCount() const;

  // The selected row, scrolled into view; -1 selects none.
  void SelectRow(int row);
  int SelectedRow() const;

  // The text of the tip over a hovered cell (its whole text, where the column cuts it); none without
  // a source, or for an empty text.
  void SetTipSource(CellSource source);
  const HoverTip& Tip() const { return tip_; }
  // The row and column at a point of the client area; -1, -1 where there is no cell.
  std::pair<int, int> CellAt(POINT client) const;

  // The header's mark of the column the rows are sorted by (none for column -1).
  void ShowSortMark(int column, bool descending);

  // A double-click on a row (not on the empty space below the rows).
  std::function<void(int row)> OnRowDoubleClick;
  // A click on a column's header.
  std::function<void(int column)> OnColumnClick;

  // Read back through the control (list view messages), as a user would see it.
  std::wstring CellText(int row, int column) const;
  std::wstring ColumnHeader(int column) const;
  int ColumnWidthPx(int column) const;

  LRESULT OnNotify(NMHDR* header) override;

 private:
  static LRESULT CALLBACK SubclassProcedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                            DWORD_PTR data);

  CellSource source_;
  CellSource tipSource_;
  HoverTip tip_;
  std::wstring cell_;  // the text handed out by the last LVN_GETDISPINFO
  Font font_;
};

}  // namespace tq8::ui
