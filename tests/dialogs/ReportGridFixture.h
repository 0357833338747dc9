#pragma once
// A report grid model without a window, with three columns shown, a known
// geometry and a recorder of the notifications it sends.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dialogs/controls/model/CReportCtrlModel.h"

namespace gridtest {

// Rows are 16 pixels high (font 14 + 2), the header 20; three columns of
// 100 pixels; an item area of 300 x 160 pixels holds ten rows.
constexpr int kRowHeight = 16;
constexpr int kHeaderHeight = 20;

struct Notice {
  int code = 0;
  int item = -2;
  int column = -1;
  std::uint32_t state = 0;
  std::uintptr_t data = 0;
};

class ReportGridTest : public ::testing::Test {
protected:
  void SetUp() override { Build(0); }

  // A new grid with the style; the columns "A", "B", "C" shown in order.
  void Build(std::uint32_t style) {
    grid = std::make_unique<CReportCtrlModel>();
    grid->InitializeStyle(style);
    grid->SetFontMetrics(14);
    grid->SetHeaderHeight(kHeaderHeight);
    grid->SetClientSize(300, kHeaderHeight + 10 * grid->GetRowHeight());
    const char16_t* captions[] = {u"A", u"B", u"C"};
    for (int c = 0; c < 3; ++c) {
      structSUBITEM column;
      column.width = 100;
      column.text = captions[c];
      grid->DefineColumn(c, column);
      grid->ActivateColumn(c, c);
    }
    notices.clear();
    answers.clear();
    grid->SetNotifyHandler([this](LReportNMHDR& record) -> std::intptr_t {
      Notice notice;
      notice.code = record.code;
      if (record.code != RCN_COLUMNCLICK && record.code != RCN_GETITEMDATA &&
          record.code != RCN_PREVIEWPAINT && record.code != RCN_DRAWCELL) {
        const auto& item = static_cast<structNOTIFYITEM&>(record);
        notice.item = item.item;
        notice.column = item.column;
        notice.state = item.state;
        notice.data = item.data;
      }
      notices.push_back(notice);
      const auto answer = answers.find(record.code);
      return answer == answers.end() ? 0 : answer->second;
    });
  }

  // Rows with the texts in column 0, added in order; returns the grid.
  CReportCtrlModel& Rows(std::initializer_list<const char16_t*> texts) {
    for (const char16_t* text : texts) grid->AddItemText(text);
    return *grid;
  }

  // The texts of column 0 in row order.
  std::vector<std::u16string> RowTexts() {
    std::vector<std::u16string> texts;
    for (int row = 0; row < grid->GetRowCount(); ++row)
      texts.push_back(grid->GetItemText(grid->GetItemOfRow(row), 0));
    return texts;
  }

  std::vector<int> SelectedItems() {
    std::vector<int> items;
    for (int item = grid->GetFirstSelectedItem(); item != -2;
         item = grid->GetNextSelectedItem(item))
      items.push_back(item);
    return items;
  }

  std::vector<int> Codes() {
    std::vector<int> codes;
    for (const Notice& notice : notices) codes.push_back(notice.code);
    return codes;
  }

  int Count(int code) {
    int n = 0;
    for (const Notice& notice : notices) n += notice.code == code;
    return n;
  }

  // The point in the middle of a row's text in a column position.
  LReportPoint PointIn(int row, int position = 0) {
    return LReportPoint{position * 100 + 50, grid->GetItemArea().top +
                                                 (row - grid->GetTopRow()) * grid->GetRowHeight() +
                                                 grid->GetRowHeight() / 2};
  }

  std::unique_ptr<CReportCtrlModel> grid;
  std::vector<Notice> notices;
  std::map<int, std::intptr_t> answers;
};

}  // namespace gridtest
