#pragma once

// Makes a locale Qt's default for as long as it lives and restores the one
// before. For tests whose expected texts hold numbers as the user of one
// named locale sees them: the C locale that the tests run under is no such
// user, and how Qt groups its digits differs from one Qt release to the next.

#include <QLocale>

namespace holelayout::testing {

class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(saved_); }
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    const QLocale saved_;
};

}  // namespace holelayout::testing
