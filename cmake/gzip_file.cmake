# cmake -DINPUT=<file> -DOUTPUT=<file>.gz -P gzip_file.cmake
# Compresses as Debian wants it: best compression, no name or time stamp in
# the header, so that the same source gives the same file.
execute_process(COMMAND gzip -9n -c INPUT_FILE ${INPUT} OUTPUT_FILE ${OUTPUT}
                COMMAND_ERROR_IS_FATAL ANY)
