# Sources of src/dialog, added to the component library.
target_sources(ordwen PRIVATE)
