#include "tools/dos/golf/golf.h"

namespace {

struct Club {
    const char* Name;
    int32_t Carry;    // cells of flight from a good lie; 0 for the putter
    int32_t Spread;   // largest sideways error, in 1/1000 of the length
};

const Club Clubs[10] = {
    {"Putter", 0, 40}, {"Driver", 23, 160}, {"3-wood", 21, 150}, {"5-wood", 19, 140}, {"4-iron", 17, 130},
    {"5-iron", 15, 120}, {"6-iron", 13, 110}, {"7-iron", 11, 100}, {"8-iron", 9, 90}, {"Wedge", 6, 80},
};

constexpr int Putter = 0, Wedge = 9;

// How much of a club's length a lie allows, and how it widens errors, in %.
int32_t LengthPercent(char lie, int digit) {
    switch (lie) {
        case '"': return 80;
        case ':': return 55;
        case 'T': return 100;
        default: return digit == 1 ? 90 : 100;  // the driver off the deck
    }
}

int32_t SpreadPercent(char lie) { return lie == '"' ? 140 : lie == ':' ? 180 : 100; }

bool OnGreen(char lie) { return lie == '=' || lie == 'O'; }

uint32_t SquareRoot(uint32_t n) {
    uint32_t root = 0, bit = 1u << 30;
    while (bit > n) bit >>= 2;
    for (; bit != 0; bit >>= 2) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    return root;
}

// The course's seeded chance: xorshift, 0 to 999.
int32_t Roll(uint32_t& chance) {
    chance ^= chance << 13;
    chance ^= chance >> 17;
    chance ^= chance << 5;
    return static_cast<int32_t>(chance % 1000);
}

char TerrainAt(const Hole& hole, int32_t x, int32_t y) {
    if (x < 0 || y < 0) return 0;
    int32_t cx = x / Unit, cy = y / Unit;
    if (cy >= hole.Rows || cx >= hole.Width[cy]) return 0;
    return hole.Map[cy][cx];
}

}  // namespace

Ball TeeBall(const Hole& hole) { return {hole.TeeX * Unit + Unit / 2, hole.TeeY * Unit + Unit / 2, 'T'}; }

int32_t ToCup(const Hole& hole, const Ball& ball) {
    int32_t dx = hole.CupX * Unit + Unit / 2 - ball.X, dy = hole.CupY * Unit + Unit / 2 - ball.Y;
    return static_cast<int32_t>(SquareRoot(static_cast<uint32_t>(dx * dx + dy * dy)));
}

uint32_t Yards(int32_t length) { return static_cast<uint32_t>((length * 10 + Unit / 2) / Unit); }

const char* ClubName(int digit) { return Clubs[digit >= 0 && digit < 10 ? digit : Putter].Name; }

const char* LieName(char lie) {
    switch (lie) {
        case 'T': return "on the tee";
        case '"': return "in the rough";
        case ':': return "in a bunker";
        case '=':
        case 'O': return "on the green";
        default: return "on the fairway";
    }
}

const char* OutcomeText(const Shot& shot) {
    switch (shot.Result) {
        case Outcome::Holed: return "in the hole!";
        case Outcome::OutOfBounds: return "out of bounds, penalty stroke.";
        case Outcome::Trees: return "into the trees, penalty stroke.";
        case Outcome::Water: return "in the water, penalty stroke.";
        default: break;
    }
    switch (shot.Where.Lie) {
        case '"': return "into the rough.";
        case ':': return "into a bunker.";
        case '=':
        case 'O': return "onto the green.";
        default: return "onto the fairway.";
    }
}

Shot PlayShot(const Hole& hole, const Ball& ball, int digit, uint32_t& chance) {
    const Club& club = Clubs[digit >= 0 && digit < 10 ? digit : Putter];
    int32_t toCup = ToCup(hole, ball);
    int32_t dx = hole.CupX * Unit + Unit / 2 - ball.X, dy = hole.CupY * Unit + Unit / 2 - ball.Y;
    int32_t lengthRoll = Roll(chance), sideRoll = Roll(chance), puttRoll = Roll(chance);
    Shot shot{ball, Outcome::Played, 0};

    int32_t length, side = 0;
    if (digit == Putter && OnGreen(ball.Lie)) {
        // Short putts drop; longer ones ever more rarely (about e^(-3.5 d)
        // per mille) and otherwise stop short of the cup or run past it.
        static const int32_t Drops[] = {1000, 417, 174, 72, 30, 13, 5, 2};
        int32_t quarter = toCup * 4 / Unit;
        if (toCup <= Unit / 10 || puttRoll < (quarter < 8 ? Drops[quarter] : 1)) {
            shot.Result = Outcome::Holed;
            shot.Length = toCup;
            return shot;
        }
        int32_t left = toCup * (50 + lengthRoll / 4) / 1000;
        length = sideRoll < 500 ? toCup - left : toCup + left;
    } else {
        int32_t wanted = club.Carry * Unit;
        if (digit == Putter) {
            int32_t most = toCup < 8 * Unit ? toCup : 8 * Unit;
            wanted = most * (ball.Lie == ':' ? 30 : ball.Lie == '"' ? 60 : 100) / 100;
        } else if (digit == Wedge && toCup < wanted) {
            wanted = toCup;
        }
        if (digit != Putter) wanted = wanted * LengthPercent(ball.Lie, digit) / 100;
        length = wanted * (900 + lengthRoll / 5) / 1000;
        side = length * club.Spread / 1000 * SpreadPercent(ball.Lie) / 100 * (sideRoll - 500) / 500;
    }
    shot.Length = length;
    if (toCup > 0) {
        // Along the line to the cup, and the error across it.
        shot.Where.X = ball.X + (dx * length - dy * side) / toCup;
        shot.Where.Y = ball.Y + (dy * length + dx * side) / toCup;
    }
    if (ToCup(hole, shot.Where) < Unit * 15 / 100) {
        shot.Result = Outcome::Holed;
        return shot;
    }
    char land = TerrainAt(hole, shot.Where.X, shot.Where.Y);
    if (land == 0 || land == '^' || land == '~') {
        shot.Result = land == 0 ? Outcome::OutOfBounds : land == '^' ? Outcome::Trees : Outcome::Water;
        shot.Where = ball;  // stroke and distance
        return shot;
    }
    shot.Where.Lie = land == 'T' ? '.' : land;
    return shot;
}

int AutoClub(const Hole& hole, const Ball& ball) {
    if (OnGreen(ball.Lie)) return Putter;
    int32_t toCup = ToCup(hole, ball);
    for (int digit = 1; digit < Wedge; ++digit)
        if (Clubs[digit].Carry * Unit * LengthPercent(ball.Lie, digit) / 100 <= toCup + Unit / 2) return digit;
    return Wedge;
}
