#include "editor/film_strip.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "editor/track_bar.h"
#include "jobs/filmstrip_thumbnails.h"
#include "rules/hover_tip_place.h"
#include "rules/strip_cells.h"
#include "rules/strip_picture_text.h"

namespace {

// Room under the thumbnails for the groups' ticks.
constexpr int kTickHeight = 4;
// Ticks closer than this draw as one.
constexpr int kTickSpacing = 3;
// Between two thumbnails.
constexpr int kCellGap = 1;
// The tip shows the thumbnail this many times its size.
constexpr int kTipScale = 2;
constexpr int kDefaultThumbnailHeight = 48;

}  // namespace

// Mouse tracking brings moves with no button down, which the tip needs. Focus comes by Tab and not
// by a click, so clicking a picture leaves it where it was. The tip is a window of its own but a
// child of the strip, which deletes it together with its labels.
FilmStrip::FilmStrip(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  tip_ = new QWidget(this, Qt::ToolTip);
  tip_image_ = new QLabel(tip_);
  tip_text_ = new QLabel(tip_);
  auto* layout = new QVBoxLayout(tip_);
  layout->setContentsMargins(3, 3, 3, 3);
  layout->addWidget(tip_image_);
  layout->addWidget(tip_text_);
}

void FilmStrip::SetIndex(std::shared_ptr<const splicery::PictureIndex> index) {
  index_ = std::move(index);
  HideTip();
  update();
}

// Only the tip's text uses the rate, so nothing is repainted; a tip already open keeps its words
// until the pointer moves.
void FilmStrip::SetRate(splicery::PictureRate rate) { rate_ = rate; }

void FilmStrip::SetThumbnails(const FilmstripThumbnails* thumbnails) {
  if (thumbnails_ != nullptr) disconnect(thumbnails_, nullptr, this, nullptr);
  thumbnails_ = thumbnails;
  if (thumbnails_ != nullptr) {
    // Many come at once: the updates they ask for are drawn as one.
    connect(thumbnails_, &FilmstripThumbnails::ThumbnailReady, this, qOverload<>(&QWidget::update));
  }
  // The size hint follows the thumbnails' height, so layouts must ask for it again.
  updateGeometry();
  update();
}

void FilmStrip::SetTrackBar(const TrackBar* bar) {
  if (bar_ != nullptr) disconnect(bar_, nullptr, this, nullptr);
  bar_ = bar;
  // A new length moves every picture's place.
  if (bar_ != nullptr) connect(bar_, &QAbstractSlider::rangeChanged, this, qOverload<>(&QWidget::update));
  update();
}

void FilmStrip::SetPictureMapping(std::function<int(std::uint32_t picture)> position_of_picture,
                                  std::function<std::uint32_t(int position)> picture_at_position) {
  position_of_picture_ = std::move(position_of_picture);
  picture_at_position_ = std::move(picture_at_position);
  update();
}

// Needs a bar, which the callers check. The points go through global coordinates, so bar and strip
// need not share a parent.
FilmStrip::Channel FilmStrip::ChannelNow() const {
  const auto x_of = [this](int position) { return mapFromGlobal(bar_->mapToGlobal(bar_->PointOf(position))).x(); };
  return {x_of(bar_->minimum()), x_of(bar_->maximum()), bar_->minimum(), bar_->maximum()};
}

// The bar's own mapping from a position to its channel.
int FilmStrip::XOn(const Channel& channel, std::uint32_t picture) const {
  // A picture beyond the bar's range stands at the nearer end. With the channel from x 10 to 210
  // and a range of 0 to 100, position 25 gives 10 + 50 = 60.
  const int position = std::clamp(position_of_picture_(picture), channel.minimum, channel.maximum);
  return channel.from_x +
         QStyle::sliderPositionFromValue(channel.minimum, channel.maximum, position, channel.to_x - channel.from_x);
}

int FilmStrip::XOf(std::uint32_t picture) const {
  if (bar_ == nullptr || !position_of_picture_) return 0;
  return XOn(ChannelNow(), picture);
}

// The reverse of XOn: with the channel from 10 to 210 and a range of 0 to 100, x 60 gives position
// 25. An x beyond the channel counts as its nearer end, and a channel without width gives the
// minimum.
std::optional<std::uint32_t> FilmStrip::PictureAt(int x) const {
  if (!index_ || index_->pictures.empty() || bar_ == nullptr || !picture_at_position_) return std::nullopt;
  const Channel channel = ChannelNow();
  int position = channel.minimum;
  if (channel.to_x > channel.from_x) {
    position = QStyle::sliderValueFromPosition(channel.minimum, channel.maximum,
                                               std::clamp(x - channel.from_x, 0, channel.to_x - channel.from_x),
                                               channel.to_x - channel.from_x);
  }
  // ShowTip indexes the pictures with this number unchecked, so it is held to the last one; the
  // test for an empty index above keeps the subtraction from wrapping.
  const auto last = static_cast<std::uint32_t>(index_->pictures.size() - 1);
  return std::min(picture_at_position_(position), last);
}

int FilmStrip::ThumbnailHeight() const {
  return thumbnails_ != nullptr ? thumbnails_->Height() : kDefaultThumbnailHeight;
}

// The thumbnail's width in the picture's proportions, rounded to the nearest pixel, plus the gap:
// 352 by 288 at height 48 gives (16896 + 144) / 288 = 59, so 60. Without a sequence header 4:3 is
// assumed, 64 + 1 = 65 at that height.
int FilmStrip::CellWidth() const {
  if (!index_ || index_->sequence_headers.empty()) return ThumbnailHeight() * 4 / 3 + kCellGap;
  const splicery::SequenceHeaderEntry& sequence = index_->sequence_headers.front();
  const int height = std::max(1, sequence.height);
  return (sequence.width * ThumbnailHeight() + height / 2) / height + kCellGap;
}

QSize FilmStrip::sizeHint() const { return {CellWidth() * 4, ThumbnailHeight() + kTickHeight + 1}; }

const QImage* FilmStrip::NearestThumbnail(std::uint32_t picture) const {
  if (thumbnails_ == nullptr) return nullptr;
  const std::vector<std::uint32_t>& intra = thumbnails_->IntraPictures();
  const auto after = std::lower_bound(intra.begin(), intra.end(), picture);
  // The nearest ready one on either side.
  auto before = std::make_reverse_iterator(after);
  for (auto next = after; next != intra.end() || before != intra.rend();) {
    // A tie goes to the later picture. The unsigned differences cannot wrap, as `next` is never
    // below `picture` and `before` always is.
    const bool take_next = next != intra.end() && (before == intra.rend() || *next - picture <= picture - *before);
    const std::uint32_t candidate = take_next ? *next++ : *before++;
    if (const QImage* image = thumbnails_->Thumbnail(candidate)) return image;
  }
  return nullptr;
}

void FilmStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (index_ && bar_ != nullptr && position_of_picture_) PaintPictures(painter);
  // Over the pictures, and also while there are none, so that Tab shows where it stands.
  if (hasFocus()) PaintFocusFrame(painter);
}

void FilmStrip::PaintPictures(QPainter& painter) const {
  const Channel channel = ChannelNow();
  if (thumbnails_ != nullptr) {
    std::vector<StripPlace> places;
    places.reserve(thumbnails_->IntraPictures().size());
    for (const std::uint32_t picture : thumbnails_->IntraPictures()) places.push_back({picture, XOn(channel, picture)});
    const auto ready = [this](std::uint32_t picture) { return thumbnails_->Thumbnail(picture) != nullptr; };
    // The dereference below needs StripTiles to return only pictures that `ready` accepts.
    for (const StripTile& tile : StripTiles(places, width(), CellWidth(), ready)) {
      painter.drawImage(QPoint(tile.left, 0), *thumbnails_->Thumbnail(tile.picture));
    }
  }
  PaintTicks(painter, channel);
}

void FilmStrip::PaintTicks(QPainter& painter, const Channel& channel) const {
  painter.setPen(palette().color(QPalette::WindowText));
  const int top = ThumbnailHeight() + 1;
  // Lets a tick at x 0 through, since 0 - (-3) is not below the spacing. Groups at 0, 2, 3 and 5
  // give ticks at 0 and 3.
  int last_x = -kTickSpacing;
  for (const splicery::GopEntry& gop : index_->gops) {
    const int x = XOn(channel, gop.first_picture);
    if (x - last_x < kTickSpacing) continue;
    painter.drawLine(x, top, x, top + kTickHeight - 1);
    last_x = x;
  }
}

void FilmStrip::PaintFocusFrame(QPainter& painter) const {
  QStyleOptionFocusRect option;
  option.initFrom(this);
  option.backgroundColor = palette().color(QPalette::Window);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  // The style's frame may be faint or none at all: a line of the highlight colour shows it anyway.
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  // Drawn one pixel in, so that the pen's width of 2 stays inside the widget.
  painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

void FilmStrip::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
    emit StepAsked(event->key() == Qt::Key_Left ? -1 : +1);
    return;
  }
  QWidget::keyPressEvent(event);
}

void FilmStrip::mouseMoveEvent(QMouseEvent* event) {
  const std::optional<std::uint32_t> picture = PictureAt(static_cast<int>(event->position().x()));
  if (!picture) {
    HideTip();
    return;
  }
  ShowTip(*picture, event->globalPosition().toPoint());
}

void FilmStrip::mousePressEvent(QMouseEvent* event) {
  const std::optional<std::uint32_t> picture = PictureAt(static_cast<int>(event->position().x()));
  if (event->button() == Qt::LeftButton && picture) emit PictureClicked(*picture);
}

void FilmStrip::leaveEvent(QEvent*) { HideTip(); }

void FilmStrip::hideEvent(QHideEvent*) { HideTip(); }

void FilmStrip::ShowTip(std::uint32_t picture, const QPoint& global) {
  tip_text_->setText(StripPictureText(picture, index_->pictures[picture].Type(), rate_));
  const QImage* image = NearestThumbnail(picture);
  if (image != nullptr) {
    tip_image_->setPixmap(
        QPixmap::fromImage(image->scaled(image->size() * kTipScale, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  } else {
    tip_image_->clear();
  }
  tip_image_->setVisible(image != nullptr);
  // The place depends on the tip's size, so the size is settled first.
  tip_->adjustSize();
  // Beside the pointer, not under it, so that it does not take the pointer's moves.
  const QScreen* at = QGuiApplication::screenAt(global);
  const QRect room = (at != nullptr ? at : screen())->availableGeometry();
  const int tooltip_height = toolTip().isEmpty() ? 0 : QFontMetrics(QToolTip::font()).height() * 2;
  tip_->move(HoverTipPlace(global, tip_->size(), room, tooltip_height));
  tip_->show();
}

void FilmStrip::HideTip() { tip_->hide(); }

// The label keeps its last words after the tip is hidden, hence the test.
QString FilmStrip::TipText() const { return tip_->isVisible() ? tip_text_->text() : QString(); }

QImage FilmStrip::TipImage() const {
  return tip_->isVisible() && tip_image_->isVisible() ? tip_image_->pixmap().toImage() : QImage();
}
