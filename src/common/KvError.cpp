/*
 * Builds the error's fields, also keeping the description as a std::string so what() has lasting
 * text.
 */
#include "common/KvError.h"

// m_what is built from m_description, not the moved-from argument, which works only because
// m_description is declared first.
KvError::KvError(int number, QString description, QString source, int helpContext, int lastDllError)
    : m_number(number), m_description(std::move(description)), m_source(std::move(source)),
      m_helpContext(helpContext), m_lastDllError(lastDllError),
      m_what(m_description.toStdString())
{
}
