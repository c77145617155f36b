#include "pages/segment_controls.h"

#include <QAbstractButton>
#include <QColor>
#include <QFile>
#include <QKeySequence>
#include <QListWidget>
#include <QShortcut>
#include <QSignalBlocker>
#include <algorithm>

#include "jobs/cut_list_file.h"
#include "pages/track_choice.h"
#include "util/error_box.h"

namespace {

constexpr char kCutListFilter[] = "Cut Lists (*.txt *.TXT);;All Files (*)";

}  // namespace

SegmentControls::SegmentControls(const Widgets& widgets, QObject* parent) : QObject(parent), widgets_(widgets) {
  auto handler = [this](auto action) {
    return [this, action] {
      RunHandler(Window(), action);
      ReturnToWindow();
    };
  };
  connect(widgets_.add_source, &QAbstractButton::clicked, this, handler([this] { onAddSourceClicked(); }));
  connect(widgets_.remove, &QAbstractButton::clicked, this, handler([this] { Show(segments_.Remove(ChosenRow())); }));
  connect(widgets_.move_up, &QAbstractButton::clicked, this, handler([this] { Show(segments_.MoveUp(ChosenRow())); }));
  connect(widgets_.move_down, &QAbstractButton::clicked, this,
          handler([this] { Show(segments_.MoveDown(ChosenRow())); }));
  connect(widgets_.save, &QAbstractButton::clicked, this, handler([this] { onSaveListClicked(); }));
  connect(widgets_.load, &QAbstractButton::clicked, this, handler([this] { onLoadListClicked(); }));
  connect(widgets_.list, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  // The list's own keys do what its buttons do, each one step to undo.
  const std::pair<QKeySequence, QAbstractButton*> keys[] = {
      {QKeySequence(Qt::Key_Delete), widgets_.remove},
      {QKeySequence(Qt::CTRL | Qt::Key_Up), widgets_.move_up},
      {QKeySequence(Qt::CTRL | Qt::Key_Down), widgets_.move_down}};
  for (const auto& key_and_button : keys) {
    QAbstractButton* button = key_and_button.second;
    auto* shortcut = new QShortcut(key_and_button.first, widgets_.list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(shortcut, &QShortcut::activated, button, [button] {
      if (button->isEnabled()) button->click();
    });
  }
  UpdateButtons();
}

QWidget* SegmentControls::Window() const { return widgets_.list->window(); }

// The desktop does not always give the keys back to the window once a
// dialog has gone (without a window manager it never does), and a window
// without them takes no shortcut, such as undo, and loses the first click
// and the leaving of an edit to its activation. Asked for even while the
// window seems active: the dialog's going is still on its way to it.
void SegmentControls::ReturnToWindow() { Window()->activateWindow(); }

int SegmentControls::ChosenRow() const { return widgets_.list->currentRow(); }

void SegmentControls::CreateDialogs(QWidget* owner) {
  source_dialog_ = new FileDialog(FileDialog::Purpose::Open, SourceNameFilter(), owner);
  source_dialog_->setObjectName(QStringLiteral("segmentSourceDialog"));
  open_dialog_ = new FileDialog(FileDialog::Purpose::Open, QLatin1String(kCutListFilter), owner);
  open_dialog_->setObjectName(QStringLiteral("cutListOpenDialog"));
  save_dialog_ = new FileDialog(FileDialog::Purpose::Save, QLatin1String(kCutListFilter), owner);
  save_dialog_->setObjectName(QStringLiteral("cutListSaveDialog"));
  save_dialog_->setDefaultSuffix(QStringLiteral("txt"));
}

void SegmentControls::Add(splicery::Segment segment) {
  segments_.Add(std::move(segment));
  Show(segments_.Count() - 1);
}

void SegmentControls::KnowRate(const splicery::SourceChoice& source, splicery::PictureRate rate) {
  segments_.KnowRate(source, rate);
  Restore(segments_.List(), ChosenRow());
}

void SegmentControls::Restore(const splicery::EditList& list, int chosen_row) {
  segments_.Replace(list);
  const QSignalBlocker quiet(widgets_.list);
  widgets_.list->clear();
  widgets_.list->addItems(segments_.ShownRowTexts());
  ShowMissingSources();
  widgets_.list->setCurrentRow(chosen_row);
  UpdateButtons();
}

// The rows are shown afresh after every change of the list, which is short.
void SegmentControls::Show(std::optional<int> chosen_row) {
  Restore(segments_.List(), chosen_row.value_or(-1));
  emit Changed();
}

// NEXT waits while a row's file is missing: the row says so, its tooltip names the file.
void SegmentControls::ShowMissingSources() {
  const std::vector<bool> missing = segments_.MissingSources();
  missing_source_ = std::find(missing.begin(), missing.end(), true) != missing.end();
  for (int row = 0; row < widgets_.list->count(); ++row) {
    if (!missing[static_cast<std::size_t>(row)]) continue;
    QListWidgetItem* item = widgets_.list->item(row);
    item->setForeground(QColor(0xb0, 0x00, 0x20));
    const std::string& path = segments_.List().segments[static_cast<std::size_t>(row)].source.path;
    item->setToolTip(QStringLiteral("No such file: %1").arg(QFile::decodeName(QByteArray::fromStdString(path))));
  }
}

void SegmentControls::UpdateButtons() {
  const int row = ChosenRow();
  widgets_.remove->setEnabled(row >= 0);
  widgets_.move_up->setEnabled(segments_.CanMoveUp(row));
  widgets_.move_down->setEnabled(segments_.CanMoveDown(row));
  widgets_.save->setEnabled(!segments_.IsEmpty());
}

void SegmentControls::onAddSourceClicked() {
  if (!source_dialog_->Execute()) return;
  const std::optional<splicery::SourceChoice> source = SourceOfFile(Window(), source_dialog_->FileName());
  if (source) Add(SegmentList::WholeSource(*source));
}

void SegmentControls::onSaveListClicked() {
  if (!save_dialog_->Execute()) return;
  const std::optional<QString> failure = WriteCutListFile(save_dialog_->FileName(), segments_.List());
  if (failure) ShowErrorBox(Window(), *failure);
}

// A list that cannot be read changes nothing.
void SegmentControls::onLoadListClicked() {
  if (!open_dialog_->Execute()) return;
  std::variant<splicery::EditList, QString> read = ReadCutListFile(open_dialog_->FileName());
  if (const auto* failure = std::get_if<QString>(&read)) {
    ShowErrorBox(Window(), *failure);
    return;
  }
  segments_.Replace(std::get<splicery::EditList>(std::move(read)));
  Show(segments_.IsEmpty() ? std::nullopt : std::optional(0));
}
