// Screens as tmux captures them: cells, SGR attributes, text by column.
#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "tests/harness/tmux_harness.h"

namespace fwy::term {

namespace {

// Length of the UTF-8 sequence that starts with byte b (1 for a stray byte).
std::size_t SequenceLength(unsigned char b) {
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) return 2;
    if ((b & 0xF0) == 0xE0) return 3;
    if ((b & 0xF8) == 0xF0) return 4;
    return 1;
}

std::vector<int> SplitParameters(const std::string& text, char separator) {
    std::vector<int> numbers;
    std::string current;
    for (char c : text) {
        if (c == separator) {
            numbers.push_back(current.empty() ? 0 : std::stoi(current));
            current.clear();
        } else {
            current += c;
        }
    }
    numbers.push_back(current.empty() ? 0 : std::stoi(current));
    return numbers;
}

// An extended colour (38/48/58) from "5;n" / "2;r;g;b" following at index i
// of params; advances i past it.
int ExtendedColor(const std::vector<int>& params, std::size_t& i) {
    if (i + 1 < params.size() && params[i + 1] == 5 && i + 2 < params.size()) {
        int n = params[i + 2];
        i += 2;
        return n;
    }
    if (i + 1 < params.size() && params[i + 1] == 2) {
        i = std::min(i + 4, params.size() - 1);
        return TrueColor;
    }
    return DefaultColor;
}

// Applies one SGR parameter list (the text between "ESC [" and "m").
void ApplySgr(const std::string& text, Cell& pen) {
    // A parameter with sub-parameters ("4:3", "38:5:200") is one group.
    std::vector<std::string> groups;
    std::string current;
    for (char c : text) {
        if (c == ';') {
            groups.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    groups.push_back(current);

    std::vector<int> params;
    for (const std::string& g : groups) {
        if (g.find(':') != std::string::npos) {
            std::vector<int> sub = SplitParameters(g, ':');
            if (sub[0] == 4) {
                pen.underline = sub.size() < 2 || sub[1] != 0;
            } else if (sub[0] == 38 || sub[0] == 48) {
                int colour = DefaultColor;
                if (sub.size() > 2 && sub[1] == 5) colour = sub[2];
                else if (sub.size() > 1 && sub[1] == 2) colour = TrueColor;
                (sub[0] == 38 ? pen.fg : pen.bg) = colour;
            }
            continue;
        }
        params.push_back(g.empty() ? 0 : std::stoi(g));
    }

    for (std::size_t i = 0; i < params.size(); ++i) {
        int p = params[i];
        switch (p) {
        case 0: {
            std::string ch = pen.ch;
            pen = Cell{};
            pen.ch = ch;
            break;
        }
        case 1: pen.bold = true; break;
        case 2: pen.dim = true; break;
        case 3: pen.italic = true; break;
        case 4: pen.underline = true; break;
        case 5: case 6: pen.blink = true; break;
        case 7: pen.reverse = true; break;
        case 8: pen.hidden = true; break;
        case 21: pen.underline = true; break;  // double underline
        case 22: pen.bold = false; pen.dim = false; break;
        case 23: pen.italic = false; break;
        case 24: pen.underline = false; break;
        case 25: pen.blink = false; break;
        case 27: pen.reverse = false; break;
        case 28: pen.hidden = false; break;
        case 38: pen.fg = ExtendedColor(params, i); break;
        case 39: pen.fg = DefaultColor; break;
        case 48: pen.bg = ExtendedColor(params, i); break;
        case 49: pen.bg = DefaultColor; break;
        case 58: ExtendedColor(params, i); break;  // underline colour: ignored
        default:
            if (p >= 30 && p <= 37) pen.fg = p - 30;
            else if (p >= 40 && p <= 47) pen.bg = p - 40;
            else if (p >= 90 && p <= 97) pen.fg = p - 90 + 8;
            else if (p >= 100 && p <= 107) pen.bg = p - 100 + 8;
            break;  // strike-through, overline and the like: not kept
        }
    }
}

}  // namespace

std::size_t CodePoints(const std::string& utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

bool Cell::Plain() const {
    return fg == DefaultColor && bg == DefaultColor && !bold && !dim && !italic && !underline &&
           !blink && !reverse && !hidden;
}

bool Cell::BrightForeground(int n) const {
    return fg == n || (bold && n >= 8 && fg == n - 8);
}

std::string Cell::Describe() const {
    std::ostringstream out;
    out << "'" << ch << "' fg=";
    if (fg == DefaultColor) out << "default"; else if (fg == TrueColor) out << "rgb"; else out << fg;
    out << " bg=";
    if (bg == DefaultColor) out << "default"; else if (bg == TrueColor) out << "rgb"; else out << bg;
    if (bold) out << " bold";
    if (dim) out << " dim";
    if (italic) out << " italic";
    if (underline) out << " underline";
    if (blink) out << " blink";
    if (reverse) out << " reverse";
    if (hidden) out << " hidden";
    return out.str();
}

std::vector<std::vector<Cell>> ParseCapture(const std::string& captured, int width, int height) {
    std::vector<std::vector<Cell>> rows;
    std::vector<Cell> row;
    Cell pen;
    auto endRow = [&] {
        row.resize(static_cast<std::size_t>(width));  // blanks in the default attributes
        rows.push_back(row);
        row.clear();
    };
    for (std::size_t i = 0; i < captured.size();) {
        unsigned char c = static_cast<unsigned char>(captured[i]);
        if (c == '\n') {
            endRow();
            ++i;
            continue;
        }
        if (c == 0x1B) {
            if (i + 1 < captured.size() && captured[i + 1] == '[') {
                std::size_t j = i + 2;
                while (j < captured.size() &&
                       !(captured[j] >= 0x40 && captured[j] <= 0x7E))
                    ++j;
                if (j < captured.size() && captured[j] == 'm')
                    ApplySgr(captured.substr(i + 2, j - i - 2), pen);
                i = j + 1;
            } else if (i + 1 < captured.size() && captured[i + 1] == ']') {
                // OSC (hyperlinks): skip to BEL or ST.
                std::size_t j = i + 2;
                while (j < captured.size() && captured[j] != '\a' &&
                       !(captured[j] == 0x1B && j + 1 < captured.size() && captured[j + 1] == '\\'))
                    ++j;
                i = j < captured.size() && captured[j] == '\a' ? j + 1 : j + 2;
            } else {
                i += 2;
            }
            continue;
        }
        std::size_t n = std::min(SequenceLength(c), captured.size() - i);
        Cell cell = pen;
        cell.ch = captured.substr(i, n);
        row.push_back(cell);
        i += n;
    }
    if (!row.empty()) endRow();
    rows.resize(static_cast<std::size_t>(height), std::vector<Cell>(static_cast<std::size_t>(width)));
    for (auto& r : rows) r.resize(static_cast<std::size_t>(width));
    return rows;
}

const Cell& Screen::At(int x, int y) const {
    if (y < 1 || y > height || x < 1 || x > width)
        throw std::out_of_range("cell (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") is off the screen");
    return cells[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(x - 1)];
}

std::string Screen::Row(int y) const { return Text(1, y, width); }

std::string Screen::Text(int x, int y, int count) const {
    std::string text;
    for (int i = 0; i < count && x + i <= width; ++i) text += At(x + i, y).ch;
    return text;
}

std::string Screen::TrimmedRow(int y) const {
    std::string text = Row(y);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string Screen::Dump() const {
    std::ostringstream out;
    out << "screen " << width << "x" << height << ", cursor (" << cursorX << ", " << cursorY
        << ") " << (cursorVisible ? "visible" : "hidden") << "\n";
    for (int y = 1; y <= height; ++y) {
        out << (y < 10 ? " " : "") << y << "|" << Row(y) << "|\n";
    }
    return out.str();
}

ScreenPredicate RowContains(int y, const std::string& text) {
    return [=](const Screen& s) { return s.Row(y).find(text) != std::string::npos; };
}

ScreenPredicate RowStartsWith(int y, const std::string& text) {
    return [=](const Screen& s) { return s.Row(y).rfind(text, 0) == 0; };
}

ScreenPredicate ScreenContains(const std::string& text) {
    return [=](const Screen& s) { return RowWith(s, text) != 0; };
}

int RowWith(const Screen& screen, const std::string& text) {
    for (int y = 1; y <= screen.height; ++y)
        if (screen.Row(y).find(text) != std::string::npos) return y;
    return 0;
}

}  // namespace fwy::term
