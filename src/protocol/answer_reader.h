#pragma once

#include "answer_handler.h"

#include <memory>

class IAnswerView;

// The handler of general answers (route 0) for whoever shows them: each
// answer is read with LoadMemo into `view`, and the request that the answer
// asks for next is sent with this reader as its handler too. Discovery's
// probe answers (routes 1 to 3) go to the discovery scan's own handler, not
// here. Create it with std::make_shared and hand out its weak reference.
// Only answers of the active player are read: one that comes in after a
// switch of players is dropped.
//
// The Zidoo chain is bounded: a poll of a Zidoo (its music status) may bring
// one video status request, which only a music answer asks for, and at most
// one model request, which any answer with an unknown code asks for. A player
// that answers every request with such a code, or with no JSON at all, thus
// costs two requests per poll instead of a storm; the next poll tries again.
class TAnswerReader final : public IAnswerHandler, public std::enable_shared_from_this<TAnswerReader> {
public:
    explicit TAnswerReader(IAnswerView& view) : m_view(view) {}

    void LoadMemo(const QString& sHost, const QString& sUrl, const QString& sText) override;
    // The active player did not answer: the view says so.
    void noAnswer(const QString& sHost, const QString& sUrl) override;
    void DuneStatus(const QString&, const QString&) override {}
    void ZidooStatus(const QString&, const QString&) override {}
    void ZippitiStatus(const QString&, const QString&) override {}

private:
    IAnswerView& m_view;
    // A model request has gone out since the last poll's answer.
    bool m_modelAsked = false;
};
