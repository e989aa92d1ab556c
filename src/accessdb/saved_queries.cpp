#include "accessdb/saved_queries.h"
