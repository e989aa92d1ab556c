#include "accessdb/storage/index_reader.h"
