// The local calendar time with the milliseconds of the current second.
#pragma once

namespace ox {

struct LocalTime {
    int year, month, day, hour, minute, second, millisecond;
};

LocalTime LocalNow();

}  // namespace ox
