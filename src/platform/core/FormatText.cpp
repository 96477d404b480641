// The placeholders of translated texts, filled in alike on every system whatever catalog the text came from.
#include "platform/Translation.h"

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args)
{
    std::string out;
    const std::string_view* next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == '%')) {
            if (format[i + 1] == '%') {
                out += '%';
            } else if (next != args.end()) {
                out += *next++;
            }
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}
