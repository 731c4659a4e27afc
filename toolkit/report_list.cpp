#include "toolkit/report_list.h"

#include <commctrl.h>

#include <vector>

#include "toolkit/error.h"
#include "toolkit/text.h"

namespace tq8::ui {
namespace {

int FormatOf(Align align) {
  switch (align) {
    case Align::kCenter:
      return LVCFMT_CENTER;
    case Align::kRight:
      return LVCFMT_RIGHT;
    case Align::kLeft:
      break;
  }
  return LVCFMT_LEFT;
}

}  // namespace

void ReportList::Create(Container& parent, const ReportListArgs& args) {
  font_ = Font(args.font ? *args.font : parent.ChildFont());
  CreateSystem(WC_LISTVIEWW, WS_EX_CLIENTEDGE,
               WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT | LVS_OWNERDATA |
                   LVS_SINGLESEL | LVS_SHOWSELALWAYS,
               L"", ScaleRect(args.bounds), parent.ContainerHandle());
  Attach(parent, font_.get());
  DWORD ex = LVS_EX_DOUBLEBUFFER;
  if (args.gridLines) ex |= LVS_EX_GRIDLINES;
  if (args.fullRowSelect) ex |= LVS_EX_FULLROWSELECT;
  SendMessageW(hwnd(), LVM_SETEXTENDEDLISTVIEWSTYLE, ex, ex);
  SendMessageW(hwnd(), LVM_SETBKCOLOR, 0, static_cast<LPARAM>(args.background));
  SendMessageW(hwnd(), LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(args.background));
  SendMessageW(hwnd(), LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(font_.desc().colour));
  TQ8_CHECK_WIN32(SetWindowSubclass(hwnd(), &ReportList::SubclassProcedure, 1, reinterpret_cast<DWORD_PTR>(this)),
                  "SetWindowSubclass");
  int index = 0;
  for (const ReportColumn& column : args.columns) {
    std::wstring header = FromUtf8(column.header);
    LVCOLUMNW c{};
    c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    c.fmt = index == 0 ? LVCFMT_LEFT : FormatOf(column.align);
    c.cx = Scale(column.width);
    c.pszText = header.data();
    c.iSubItem = index;
    SendMessageW(hwnd(), LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&c));
    ++index;
  }
}

void ReportList::SetRowCount(int count) {
  SendMessageW(hwnd(), LVM_SETITEMCOUNT, static_cast<WPARAM>(count < 0 ? 0 : count), 0);
  InvalidateRect(hwnd(), nullptr, TRUE);
}

int ReportList::RowCount() const {
  return static_cast<int>(SendMessageW(hwnd(), LVM_GETITEMCOUNT, 0, 0));
}

int ReportList::ColumnCount() const {
  const HWND header = reinterpret_cast<HWND>(SendMessageW(hwnd(), LVM_GETHEADER, 0, 0));
  return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

std::wstring ReportList::CellText(int row, int column) const {
  std::vector<wchar_t> buffer(4096, L'\0');
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer.data();
  item.cchTextMax = static_cast<int>(buffer.size());
  const auto n =
      SendMessageW(hwnd(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return std::wstring(buffer.data(), static_cast<std::size_t>(n));
}

std::wstring ReportList::ColumnHeader(int column) const {
  std::vector<wchar_t> buffer(256, L'\0');
  LVCOLUMNW c{};
  c.mask = LVCF_TEXT;
  c.pszText = buffer.data();
  c.cchTextMax = static_cast<int>(buffer.size());
  if (!SendMessageW(hwnd(), LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c)))
    return {};
  return std::wstring(c.pszText);
}

int ReportList::ColumnWidthPx(int column) const {
  return static_cast<int>(SendMessageW(hwnd(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

void ReportList::SetTipSource(CellSource source) {
  tipSource_ = std::move(source);
  if (!tip_.hwnd()) tip_.Create(hwnd());
}

std::pair<int, int> ReportList::CellAt(POINT client) const {
  LVHITTESTINFO hit{};
  hit.pt = client;
  SendMessageW(hwnd(), LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  if (hit.iItem < 0 || !(hit.flags & LVHT_ONITEM)) return {-1, -1};
  return {hit.iItem, hit.iSubItem};
}

void ReportList::ShowSortMark(int column, bool descending) {
  const HWND header = reinterpret_cast<HWND>(SendMessageW(hwnd(), LVM_GETHEADER, 0, 0));
  if (!header) return;
  for (int c = 0; c < ColumnCount(); ++c) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (c == column) item.fmt |= descending ? HDF_SORTDOWN : HDF_SORTUP;
    SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
  }
}

LRESULT CALLBACK ReportList::SubclassProcedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                               DWORD_PTR data) {
  auto* self = reinterpret_cast<ReportList*>(data);
  if (msg == WM_MOUSEMOVE && self->tipSource_) {
    const auto [row, column] = self->CellAt(POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
    self->tip_.Over(row < 0 ? -1 : static_cast<long long>(row) * 256 + column,
                    row < 0 ? std::wstring() : self->tipSource_(row, column));
  } else if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, &ReportList::SubclassProcedure, id);
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

void ReportList::SelectRow(int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = 0;
  SendMessageW(hwnd(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  if (row < 0 || row >= RowCount()) return;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(hwnd(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  SendMessageW(hwnd(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

int ReportList::SelectedRow() const {
  return static_cast<int>(SendMessageW(hwnd(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

LRESULT ReportList::OnNotify(NMHDR* header) {
  if (header->code == NM_DBLCLK) {
    const int row = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
    if (row >= 0 && OnRowDoubleClick) Raise([this, row] { OnRowDoubleClick(row); });
    return 0;
  }
  if (header->code == LVN_COLUMNCLICK) {
    const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
    if (OnColumnClick) Raise([this, column] { OnColumnClick(column); });
    return 0;
  }
  if (header->code != LVN_GETDISPINFOW) return 0;
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
  if ((info->item.mask & LVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0) {
    cell_ = source_ ? source_(info->item.iItem, info->item.iSubItem) : std::wstring();
    lstrcpynW(info->item.pszText, cell_.c_str(), info->item.cchTextMax);
  }
  return 0;
}

}  // namespace tq8::ui
