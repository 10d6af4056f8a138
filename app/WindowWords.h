#pragma once
// The layers' words as the window shows them.
#include <QString>
#include <QStringList>
#include <cctype>
#include <string>
#include <vector>

namespace grovanta {

inline QStringList Lines(const std::vector<std::string>& lines)
{
    QStringList l;
    for (const std::string& s : lines) l << QString::fromLatin1(s.c_str());
    return l;
}

// A message of the layers below as a sentence of the window's.
inline QString Sentence(std::string text)
{
    if (!text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return QString::fromStdString(text + ".");
}

} // namespace grovanta
