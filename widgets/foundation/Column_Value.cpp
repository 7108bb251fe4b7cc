/*
 * Lets assignment and copy construction share one Copy of name, text and type code.
 */
#include "Column_Value.h"

Column_Value& Column_Value::operator=(const Column_Value& other) {
    if (this != &other) Copy(other);
    return *this;
}

void Column_Value::Copy(const Column_Value& other) {
    m_name = other.m_name;
    m_value = other.m_value;
    m_type = other.m_type;
}
