#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/platform_services.h"
#include "platform/safe_file_writer.h"

namespace holelayout::testing {

// A platform double that answers from a script and records every call: the
// window under test never opens a real dialog. Files are written for real
// (all or nothing), so the write paths can be checked on disk.
class ScriptedPlatform final : public PlatformServices {
public:
    struct Message {
        QString text;
        QString title;
    };

    struct Write {
        QString path;
        qsizetype bytes = 0;
        FileWriteResult result;
    };

    // Answers, consumed in order. An unscripted input box, save dialog or
    // print question is answered as if cancelled, an unscripted print
    // succeeds; each is counted as unexpected.
    std::deque<QString> inputAnswers;
    std::deque<QString> saveAnswers;
    std::deque<bool> printAnswers;
    std::deque<bool> printQuestionAnswers;

    // The paper the printer reports; nothing stands for no printer at all.
    std::optional<PrintablePaper> paper =
        PrintablePaper{QStringLiteral("Letter"), QPageLayout::Portrait, {8, 10}};

    // Called with every message as it is shown, while the command that shows
    // it is still running.
    std::function<void(const Message&)> onMessage;

    // What the window asked for.
    QStringList prompts;
    std::vector<Message> messages;
    std::vector<SaveDialogRequest> saveRequests;
    std::vector<Write> writes;
    struct PrintQuestion {
        QString text;
        QString printCaption;
    };
    std::vector<PrintQuestion> printQuestions;
    std::vector<std::vector<TemplatePage>> printedDocuments;
    int paperQueries = 0;
    int printerSetups = 0;
    int unexpectedCalls = 0;

    QString inputBox(const QString& prompt) override {
        prompts << prompt;
        return next(inputAnswers, QString());
    }

    void messageBox(const QString& text, const QString& title) override {
        messages.push_back({text, title});
        if (onMessage) onMessage(messages.back());
    }

    QString saveFileName(const SaveDialogRequest& request) override {
        saveRequests.push_back(request);
        return next(saveAnswers, QString());
    }

    FileWriteResult writeFile(const QString& path, const QByteArray& bytes) override {
        const FileWriteResult result = writeFileSafely(path, bytes);
        writes.push_back({path, bytes.size(), result});
        return result;
    }

    void printerSetup() override { ++printerSetups; }

    std::optional<PrintablePaper> printablePaper() override {
        ++paperQueries;
        return paper;
    }

    bool askToPrint(const QString& text, const QString& printCaption) override {
        printQuestions.push_back({text, printCaption});
        return next(printQuestionAnswers, false);
    }

    bool printTemplate(const std::vector<TemplatePage>& pages) override {
        printedDocuments.push_back(pages);
        return next(printAnswers, true);
    }

    // The texts of all messages shown so far.
    QStringList messageTexts() const {
        QStringList texts;
        for (const Message& m : messages)
            texts << m.text;
        return texts;
    }

    // Forgets what was asked so far; the scripted answers stay.
    void clearRecords() {
        prompts.clear();
        messages.clear();
        saveRequests.clear();
        writes.clear();
        printQuestions.clear();
        printedDocuments.clear();
        paperQueries = 0;
        printerSetups = 0;
        unexpectedCalls = 0;
    }

private:
    template <class T>
    T next(std::deque<T>& answers, T fallback) {
        if (answers.empty()) {
            ++unexpectedCalls;
            return fallback;
        }
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace holelayout::testing
