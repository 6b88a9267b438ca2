/*
 * Implements the scripted message box and input box. show() and input() record each call, then
 * take their answer from queues the test filled beforehand. They share one mutex with the queueing
 * and reading members.
 */
#include "platform/ScriptedMessages.h"

namespace vardof::platform {

void ScriptedMessages::queueAnswer(Answer answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

void ScriptedMessages::queueInput(std::optional<QString> value)
{
    std::lock_guard lock(m_mutex);
    m_inputs.push_back(std::move(value));
}

void ScriptedMessages::setDefaultAnswer(Answer answer)
{
    std::lock_guard lock(m_mutex);
    m_default = answer;
}

QList<RecordedMessage> ScriptedMessages::messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

QStringList ScriptedMessages::texts() const
{
    std::lock_guard lock(m_mutex);
    QStringList out;
    for (const RecordedMessage &m : m_messages)
        out << m.text;
    return out;
}

QList<RecordedInput> ScriptedMessages::inputs() const
{
    std::lock_guard lock(m_mutex);
    return m_recordedInputs;
}

int ScriptedMessages::pendingAnswers() const
{
    std::lock_guard lock(m_mutex);
    return int(m_answers.size());
}

int ScriptedMessages::pendingInputs() const
{
    std::lock_guard lock(m_mutex);
    return int(m_inputs.size());
}

void ScriptedMessages::clear()
{
    std::lock_guard lock(m_mutex);
    m_answers.clear();
    m_inputs.clear();
    m_messages.clear();
    m_recordedInputs.clear();
}

void ScriptedMessages::setWhileShown(std::function<void()> action)
{
    std::lock_guard lock(m_mutex);
    m_whileShown = std::move(action);
}

Answer ScriptedMessages::show(MessageKind kind, const QString &caption, const QString &text, Buttons buttons)
{
    // The callback is copied under the lock and run without it. It can then queue answers or show
    // another box without locking the non-recursive mutex twice.
    std::function<void()> mentre;
    {
        std::lock_guard lock(m_mutex);
        mentre = m_whileShown;
    }
    if (mentre)
        mentre();
    std::lock_guard lock(m_mutex);
    m_messages.append({kind, caption, text, buttons});
    // OK-only boxes return Ok before the queue is touched, so queued answers wait for the next
    // real question.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    Answer answer = m_default;
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    // A queued or default answer the buttons cannot give is fitted here, for example Yes on a box
    // with Ok.
    return fitAnswer(buttons, answer);
}

std::optional<QString> ScriptedMessages::input(const QString &caption, const QString &prompt,
                                               const QString &defaultValue)
{
    std::lock_guard lock(m_mutex);
    m_recordedInputs.append({caption, prompt, defaultValue});
    // Empty queue: the default value is accepted as if OK were pressed.
    if (m_inputs.empty())
        return defaultValue;
    const bool cancelled = !m_inputs.front().has_value();
    // The value is moved out before the pop; a nullopt entry is used up and yields a Cancel.
    QString value = cancelled ? QString() : std::move(*m_inputs.front());
    m_inputs.pop_front();
    if (cancelled)
        return std::nullopt;
    return value;
}

} // namespace vardof::platform
