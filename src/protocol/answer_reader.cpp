#include "answer_reader.h"

#include "answer_parsing.h"
#include "command_dispatch.h"

void TAnswerReader::LoadMemo(const QString& sHost, const QString& sUrl, const QString& sText) {
    if (const std::optional<int> next = ::LoadMemo(m_view, sHost, sUrl, sText)) {
        // Status, video status and model requests read no help keyword.
        Send(nullptr, *next, {}, smThreaded, {}, TSendTargets{weak_from_this(), nullptr});
    }
}
