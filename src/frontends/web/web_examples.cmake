# Writes the example files of FOLDER into OUT as a script that the page reads
# at its first visit: one JSON object of names and contents.
file(GLOB files ${FOLDER}/*)
set(text "var movilexExamples = {\n")
foreach(f IN LISTS files)
  get_filename_component(name ${f} NAME)
  file(READ ${f} content HEX)
  set(text "${text}  \"${name}\": \"${content}\",\n")
endforeach()
file(WRITE ${OUT} "${text}};\n")
