#pragma once

#include "answer_handler.h"

#include <memory>

class IAnswerView;

// The handler of general answers (route 0) for whoever shows them: each
// answer is read with LoadMemo into `view`, and the request that the answer
// asks for next is sent with this reader as its handler too. Discovery's
// probe answers (routes 1 to 3) go to the discovery scan's own handler, not
// here. Create it with std::make_shared and hand out its weak reference.
class TAnswerReader final : public IAnswerHandler, public std::enable_shared_from_this<TAnswerReader> {
public:
    explicit TAnswerReader(IAnswerView& view) : m_view(view) {}

    void LoadMemo(const QString& sHost, const QString& sUrl, const QString& sText) override;
    void DuneStatus(const QString&, const QString&) override {}
    void ZidooStatus(const QString&, const QString&) override {}
    void ZippitiStatus(const QString&, const QString&) override {}

private:
    IAnswerView& m_view;
};
