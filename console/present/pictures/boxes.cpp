#include "console/present/pictures/boxes.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

namespace console::pictures {
namespace {

constexpr int kCellColumns = kFrameWidth / kCellWidth;
constexpr int kCellRows = kFrameHeight / kCellHeight;

// Cells [left, right) x [top, bottom) of the frame.
struct CellBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    bool operator<(const CellBox& o) const {
        return std::tie(left, top, right, bottom) < std::tie(o.left, o.top, o.right, o.bottom);
    }
};

std::uint64_t cell_row(const Frame& frame, int column, int y) {
    std::uint64_t word = 0;
    std::memcpy(&word, &frame[y][column * kCellWidth], sizeof word);
    return word;
}

// For each cell of a row of them: whether it changed, and how many of its pixel rows hold
// more than one colour.
struct RowOfCells {
    std::array<int, kCellColumns> changed{}, busy{};
};

// The cells of `row` within the area's columns. A pixel row alike in both frames across the
// area, or of one colour all along it, is passed over at once, as most are.
RowOfCells scan(const Frame& now, const Frame& shown, const CellBox& area, int row) {
    RowOfCells cells;
    const auto from = static_cast<std::size_t>(area.left * kCellWidth);
    const auto bytes = static_cast<std::size_t>((area.right - area.left) * kCellWidth);
    for (int y = row * kCellHeight; y < (row + 1) * kCellHeight; ++y) {
        const std::uint8_t* pixels = &now[y][from];
        if (std::memcmp(pixels, &shown[y][from], bytes) != 0) {
            for (int column = area.left; column < area.right; ++column)
                cells.changed[static_cast<std::size_t>(column)] |=
                    cell_row(now, column, y) != cell_row(shown, column, y) ? 1 : 0;
        }
        if (std::memcmp(pixels, pixels + 1, bytes - 1) != 0) {
            for (int column = area.left; column < area.right; ++column) {
                std::uint64_t word = cell_row(now, column, y);
                cells.busy[static_cast<std::size_t>(column)] +=
                    word != (word & 0xFF) * 0x0101010101010101ull ? 1 : 0;
            }
        }
    }
    return cells;
}

// Sums over boxes of cells in constant time: which cells changed, and what their pixel rows
// cost.
class CellSums {
  public:
    CellSums(const Frame& now, const Frame& shown, const CellBox& area, const BoxPrices& prices)
        : area_(area) {
        // Only the area's sums are ever read: its cells, and the zeros on its top and left
        // edges that the sums start from.
        for (int column = area.left; column <= area.right; ++column) {
            changed_[index(column, area.top)] = 0;
            cost_[index(column, area.top)] = 0;
        }
        for (int row = area.top; row <= area.bottom; ++row) {
            changed_[index(area.left, row)] = 0;
            cost_[index(area.left, row)] = 0;
        }
        for (int row = area.top; row < area.bottom; ++row) {
            RowOfCells cells = scan(now, shown, area, row);
            for (int column = area.left; column < area.right; ++column) {
                const int busy = cells.busy[static_cast<std::size_t>(column)];
                changed_[index(column + 1, row + 1)] =
                    cells.changed[static_cast<std::size_t>(column)];
                cost_[index(column + 1, row + 1)] =
                    prices.busy_row * busy + prices.plain_row * (kCellHeight - busy);
            }
        }
        // Sums from the area's corner: boxes are only ever asked for within it.
        for (int row = area.top + 1; row <= area.bottom; ++row)
            for (int column = area.left + 1; column <= area.right; ++column) {
                changed_[index(column, row)] += changed_[index(column - 1, row)] +
                                                changed_[index(column, row - 1)] -
                                                changed_[index(column - 1, row - 1)];
                cost_[index(column, row)] += cost_[index(column - 1, row)] +
                                             cost_[index(column, row - 1)] -
                                             cost_[index(column - 1, row - 1)];
            }
    }

    int changed(const CellBox& b) const { return sum(changed_, b); }
    double cost(const CellBox& b) const { return sum(cost_, b); }
    const CellBox& area() const { return area_; }

  private:
    static std::size_t index(int column, int row) {
        return static_cast<std::size_t>(row * (kCellColumns + 1) + column);
    }
    template <typename T>
    static T sum(const std::unique_ptr<T[]>& sums, const CellBox& b) {
        return sums[index(b.right, b.bottom)] - sums[index(b.left, b.bottom)] -
               sums[index(b.right, b.top)] + sums[index(b.left, b.top)];
    }

    static constexpr std::size_t kSums = (kCellColumns + 1) * (kCellRows + 1);
    CellBox area_;
    // Written before they are read (above): nothing clears them first.
    std::unique_ptr<int[]> changed_ = std::make_unique_for_overwrite<int[]>(kSums);
    std::unique_ptr<double[]> cost_ = std::make_unique_for_overwrite<double[]>(kSums);
};

// Every cutting of a box at its empty rows and columns of cells, each part cut again, the
// cheapest remembered for each tight box.
class BoxChooser {
  public:
    BoxChooser(const CellSums& sums, double picture) : sums_(sums), picture_(picture) {}

    double cheapest(const CellBox& box) {
        CellBox t = tight(box);
        if (t.empty())
            return 0;
        if (auto found = memo_.find(t); found != memo_.end())
            return found->second.cost;
        Choice best{picture_ + sums_.cost(t), {}, {}};
        auto consider = [&](const CellBox& first, const CellBox& second) {
            double cost = cheapest(first) + cheapest(second);
            if (cost < best.cost)
                best = Choice{cost, first, second};
        };
        for (int row = t.top + 1; row < t.bottom; ++row)
            if (empty_row(t, row) && !empty_row(t, row - 1))
                consider({t.left, t.top, t.right, row}, {t.left, row, t.right, t.bottom});
        for (int column = t.left + 1; column < t.right; ++column)
            if (empty_column(t, column) && !empty_column(t, column - 1))
                consider({t.left, t.top, column, t.bottom}, {column, t.top, t.right, t.bottom});
        memo_[t] = best;
        return best.cost;
    }

    // The boxes of the cheapest cutting of `box`, in pixels.
    void collect(const CellBox& box, std::vector<Rect>& out) {
        CellBox t = tight(box);
        if (t.empty())
            return;
        cheapest(t);
        const Choice& choice = memo_.at(t);
        if (choice.first.empty()) {
            out.push_back({t.left * kCellWidth, t.top * kCellHeight,
                           (t.right - t.left) * kCellWidth, (t.bottom - t.top) * kCellHeight});
            return;
        }
        collect(choice.first, out);
        collect(choice.second, out);
    }

  private:
    struct Choice {
        double cost = 0;
        CellBox first, second;  // the two parts, where it is cut
    };

    bool empty_row(const CellBox& t, int row) const {
        return sums_.changed({t.left, row, t.right, row + 1}) == 0;
    }
    bool empty_column(const CellBox& t, int column) const {
        return sums_.changed({column, t.top, column + 1, t.bottom}) == 0;
    }

    CellBox tight(CellBox b) const {
        if (b.empty() || sums_.changed(b) == 0)
            return {};
        while (empty_row(b, b.top))
            ++b.top;
        while (empty_row(b, b.bottom - 1))
            --b.bottom;
        while (empty_column(b, b.left))
            ++b.left;
        while (empty_column(b, b.right - 1))
            --b.right;
        return b;
    }

    const CellSums& sums_;
    double picture_;
    std::map<CellBox, Choice> memo_;
};

}  // namespace

std::vector<Rect> changed_boxes(const Frame& now, const Frame& shown, Rect changed,
                                const BoxPrices& prices) {
    std::vector<Rect> boxes;
    if (changed.empty())
        return boxes;
    Rect cells = snapped(changed, kCellWidth, kCellHeight, {0, 0, kFrameWidth, kFrameHeight});
    CellBox area{cells.left / kCellWidth, cells.top / kCellHeight, cells.right() / kCellWidth,
                 cells.bottom() / kCellHeight};
    CellSums sums(now, shown, area, prices);
    BoxChooser chooser(sums, prices.picture);
    chooser.collect(area, boxes);
    return boxes;
}

}  // namespace console::pictures
