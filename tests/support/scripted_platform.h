#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <deque>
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

    // Answers, consumed in order; an unscripted input box or save dialog is
    // answered as if cancelled and counted as unexpected.
    std::deque<QString> inputAnswers;
    std::deque<QString> saveAnswers;
    std::deque<bool> printAnswers;

    // What the window asked for.
    QStringList prompts;
    std::vector<Message> messages;
    std::vector<SaveDialogRequest> saveRequests;
    std::vector<std::vector<TemplateDisc>> printedPages;
    int printerSetups = 0;
    int unexpectedCalls = 0;

    QString inputBox(const QString& prompt) override {
        prompts << prompt;
        return next(inputAnswers, QString());
    }

    void messageBox(const QString& text, const QString& title) override {
        messages.push_back({text, title});
    }

    QString saveFileName(const SaveDialogRequest& request) override {
        saveRequests.push_back(request);
        return next(saveAnswers, QString());
    }

    FileWriteResult writeFile(const QString& path, const QByteArray& bytes) override {
        return writeFileSafely(path, bytes);
    }

    void printerSetup() override { ++printerSetups; }

    bool printTemplate(const std::vector<TemplateDisc>& discs) override {
        printedPages.push_back(discs);
        return next(printAnswers, true);
    }

    // The texts of all messages shown so far.
    QStringList messageTexts() const {
        QStringList texts;
        for (const Message& m : messages) texts << m.text;
        return texts;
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
